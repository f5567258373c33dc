// GuiEngine: construction, fonts, process-wide globals and command-line
// options.
#include "GuiEngine.h"

#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>

#include "GuiDemoHooks.h"

// Every window that finishAppWindow completes is appended here, and destroyWindow removes it
// again; the frame pass and the quit notifications walk this list in creation order.
std::vector<AppWindow*> GuiGlobalWindowList;
AppWindow* MainAppWindow = nullptr;
// Opened once by the constructor and closed by the destructor; it stays null if opening failed.
TTF_Font* GuiDefaultFont = nullptr;
// Reset to null in the destructor, so a later engine in the same process initialises FreeType
// afresh.
FT_Library ft = nullptr;
FT_Face GuiDefaultFace = nullptr;
// When a non-empty buffer is registered here, both the SDL_ttf font and the FreeType face are
// built from it instead of the font file.
const unsigned char* GuiDefaultFontMemory = nullptr;
size_t GuiDefaultFontMemorySize = 0;

// Both start true, so the first loop iteration draws even with frameOnDemand set.
bool GuiEngine::sFrameRequested = true;
bool GuiEngine::sFrameRequestedNext = true;
bool GuiEngine::sTimerArmed = false;
Uint32 GuiEngine::sTimerTick = 0;

namespace {
const char kFontFile[] = "data/fonts/Vera.ttf";
constexpr int kDefaultFontSize = 14;
// Upper limit for each side given with --window-size; parseWindowSize rejects anything larger.
constexpr int kMaxWindowSide = 8192;
}  // namespace

// Only the pointer is kept, so the buffer must outlive the engine: the SDL_ttf stream and the
// FreeType memory face both read from it.
void GuiSetDefaultFontMemory(const unsigned char* data, size_t size) {
  GuiDefaultFontMemory = data;
  GuiDefaultFontMemorySize = size;
}

TTF_Font* GuiOpenFontAtSize(int px) {
  if (GuiDefaultFontMemory && GuiDefaultFontMemorySize > 0) {
    SDL_RWops* rw = SDL_RWFromConstMem(GuiDefaultFontMemory, int(GuiDefaultFontMemorySize));
    if (!rw) return nullptr;
    return TTF_OpenFontRW(rw, 1, px);  // the font closes the stream
  }
  return TTF_OpenFont(kFontFile, px);
}

// Example: parent {100,100,800,600} and a 200x200 box give x=400, y=300; with bounds
// {0,0,500,500}, x is clamped to 300 and y stays at 300.
void GuiCenterOver(const SDL_Rect& parent, const SDL_Rect& bounds, int w, int h, int& x, int& y) {
  x = parent.x + (parent.w - w) / 2;
  y = parent.y + (parent.h - h) / 2;
  if (bounds.w > 0 && bounds.h > 0) {
    if (x > bounds.x + bounds.w - w) x = bounds.x + bounds.w - w;
    if (x < bounds.x) x = bounds.x;
    if (y > bounds.y + bounds.h - h) y = bounds.y + bounds.h - h;
    if (y < bounds.y) y = bounds.y;
  }
}

// Linear search in creation order; null entries are skipped, and null is returned when no window
// has the id.
AppWindow* GuiFindWindowById(Uint32 id) {
  for (AppWindow* window : GuiGlobalWindowList) {
    if (window && window->id == id) return window;
  }
  return nullptr;
}

GuiEngine::GuiEngine() {
  // This throws before anything has been initialised, so there is nothing to undo.
  if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
  // A click that activates a window also acts on what it hits.
  SDL_SetHint("SDL_MOUSE_FOCUS_CLICKTHROUGH", "1");
  IMG_Init(IMG_INIT_PNG);
  // The destructor does not run for a constructor that throws, so the image and SDL subsystems are
  // shut down here before Error is thrown.
  if (TTF_Init() != 0) {
    IMG_Quit();
    SDL_Quit();
    throw Error{};
  }
  FT_Init_FreeType(&ft);

  // Without a font the constructor returns early: no FreeType face is created and text input is
  // not started, yet the engine counts as constructed.
  GuiDefaultFont = GuiOpenFontAtSize(kDefaultFontSize);
  if (!GuiDefaultFont) {
    std::fprintf(stderr, "Schriftart konnte nicht geladen werden: %s\n", SDL_GetError());
    return;
  }
  // Starts nonzero, so when ft is null neither branch runs and the face is cleared below.
  FT_Error failed = 1;
  if (ft && GuiDefaultFontMemory && GuiDefaultFontMemorySize > 0) {
    failed = FT_New_Memory_Face(ft, GuiDefaultFontMemory, FT_Long(GuiDefaultFontMemorySize), 0,
                                &GuiDefaultFace);
  } else if (ft) {
    failed = FT_New_Face(ft, kFontFile, 0, &GuiDefaultFace);
  }
  if (failed) {
    GuiDefaultFace = nullptr;
  } else {
    // A failed charmap selection is only reported; the face is kept.
    if (FT_Error error = FT_Select_Charmap(GuiDefaultFace, FT_ENCODING_UNICODE)) {
      std::printf("Fehler beim Setzen der Unicode-Charmap: %d\n", int(error));
    }
    // A width of 0 means the width follows the height, so this matches the 14 px SDL_ttf font.
    FT_Set_Pixel_Sizes(GuiDefaultFace, 0, kDefaultFontSize);
  }
  SDL_StartTextInput();
}

GuiEngine::~GuiEngine() {
  destroyRequests.clear();
  while (!windows.empty()) destroyWindow(windows.begin()->first);
  GuiDestroyAllRetiredTextures();
  // The demo runner's fonts must be closed before TTF_Quit.
  if (demoRunner) demoRunner->releaseFonts();
  // The font, face and FreeType belong to this engine's run of SDL; a later
  // engine in the same process opens its own.
  if (GuiDefaultFace) FT_Done_Face(GuiDefaultFace);
  GuiDefaultFace = nullptr;
  if (ft) FT_Done_FreeType(ft);
  ft = nullptr;
  if (GuiDefaultFont) TTF_CloseFont(GuiDefaultFont);
  GuiDefaultFont = nullptr;
  TTF_Quit();
  IMG_Quit();
  SDL_Quit();
}

// Example: "1280x720" gives 1280 and 720; "fullscreen" gives 0, 0 and fullscreen. "12x", "0x10",
// "9000x10", "-5x5" and "1x2x3" return false and leave the outputs unchanged.
bool GuiEngine::parseWindowSize(const std::string& text, int& w, int& h, bool& fullscreen) {
  if (text == "fullscreen") {
    w = h = 0;
    fullscreen = true;
    return true;
  }
  // The character filter rejects signs and whitespace, which operator>> would otherwise accept or
  // skip.
  if (text.empty() || text.find_first_not_of("0123456789x") != std::string::npos) return false;
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  int width = 0, height = 0;
  char separator = 0;
  if (!(in >> width) || !in.get(separator) || separator != 'x' || !(in >> height)) return false;
  // Anything left after the height, such as a second "x", rejects the text.
  if (in.peek() != std::char_traits<char>::eof()) return false;
  if (width < 1 || width > kMaxWindowSide || height < 1 || height > kMaxWindowSide) return false;
  w = width;
  h = height;
  fullscreen = false;
  return true;
}

// Example: "app --window-size 800x600 file" leaves argc 2 and argv {app, file, null} and sets the
// start size to 800x600. A repeated or invalid option returns false and changes nothing.
bool GuiEngine::takeCommandLineOptions(int& argc, char** argv) {
  if (argc < 2 || !argv) {
    if (argv && argc == 1) argv[1] = nullptr;
    return true;
  }
  // argv is rewritten only when the whole command line was accepted.
  std::vector<char*> kept{argv[0]};
  bool seenWindowSize = false;
  // These are copies, so the start fields change only when the whole line parses.
  int width = startWidth, height = startHeight;
  bool fullscreen = startFullscreen;
  for (int i = 1; i < argc; ++i) {
    if (!argv[i] || std::string(argv[i]) != "--window-size") {
      kept.push_back(argv[i]);
      continue;
    }
    if (seenWindowSize) {
      SDL_Log("--window-size darf nur einmal angegeben werden");
      return false;
    }
    seenWindowSize = true;
    if (i + 1 >= argc || !argv[i + 1] || !parseWindowSize(argv[i + 1], width, height, fullscreen)) {
      SDL_Log("--window-size braucht BREITExHOEHE (1 bis 8192) oder fullscreen");
      return false;
    }
    // Skips the value just consumed.
    ++i;
  }
  startWidth = width;
  startHeight = height;
  startFullscreen = fullscreen;
  argc = int(kept.size());
  // kept never holds more than argc entries, so the writes and the terminator at argv[argc] stay
  // within the original array.
  for (int i = 0; i < argc; ++i) argv[i] = kept[size_t(i)];
  argv[argc] = nullptr;
  return true;
}
