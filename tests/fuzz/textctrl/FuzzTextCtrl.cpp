// libFuzzer target for the text control's UTF-8 helpers and its editing.
//
//   CC=clang CXX=clang++ cmake -S . -B build/fuzz-text -DTRELVANO_FUZZ=ON \
//       -DTRELVANO_TESTS=OFF -DTRELVANO_BENCH=OFF
//   cmake --build build/fuzz-text --target fuzz_text_ctrl -j2
//   build/fuzz-text/tests/fuzz/textctrl/fuzz_text_ctrl -max_len=4096 \
//       corpus-textctrl tests/fuzz/textctrl/seeds
//
// Each input is played into a fresh control (see TextCtrlScript.h); memory
// errors are caught by the sanitizers, broken properties trap. Inputs that
// failed once are kept in regressions/ and replayed by the toolkit tests.
#include <cstdio>
#include <cstdlib>

#include "TextCtrlScript.h"

namespace {
FT_Library gLibrary = nullptr;
FT_Face gFace = nullptr;
SDL_Surface* gSurface = nullptr;
SDL_Renderer* gRenderer = nullptr;

void trap(const char* what) {
  std::fprintf(stderr, "text control property broken: %s\n", what);
  __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  // Every control lists the face's charmaps on standard output; libFuzzer
  // reports on standard error.
  if (!std::freopen("/dev/null", "w", stdout)) std::fprintf(stderr, "stdout stays open\n");
  // Without video the clipboard is unavailable and paste is skipped.
  if (SDL_Init(SDL_INIT_VIDEO) != 0) std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
  if (FT_Init_FreeType(&gLibrary) != 0 ||
      FT_New_Face(gLibrary, TRELVANO_SOURCE_DIR "/data/fonts/Vera.ttf", 0, &gFace) != 0 ||
      FT_Set_Pixel_Sizes(gFace, 0, 14) != 0) {
    std::fprintf(stderr, "cannot open the font\n");
    std::abort();
  }
  gSurface = SDL_CreateRGBSurfaceWithFormat(0, 320, 200, 32, SDL_PIXELFORMAT_ARGB8888);
  if (gSurface) gRenderer = SDL_CreateSoftwareRenderer(gSurface);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  textctrl_script::play(data, size, gFace, gRenderer, trap);
  return 0;
}
