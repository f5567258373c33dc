// Replays the text control fuzzer's seeds and every input it once failed
// on (tests/fuzz/textctrl) through the same script, with a real window's
// renderer and SDL's clipboard.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GuiEngine.h"
#include "HeadlessEngine.h"
#include "TextCtrlScript.h"

namespace fs = std::filesystem;

namespace {

std::string gBroken;
void record(const char* what) {
  if (gBroken.empty()) gBroken = what;
}

TEST(TextCtrlFuzzReplay, KeptInputsKeepEveryProperty) {
  guitest::HeadlessEngine engine;
  AppWindow* app = engine.openWindow(320, 200);
  ASSERT_NE(app, nullptr);
  const fs::path dir = fs::path(TRELVANO_SOURCE_DIR) / "tests/fuzz/textctrl";
  int played = 0;
  for (const char* sub : {"seeds", "regressions"}) {
    for (const auto& entry : fs::directory_iterator(dir / sub)) {
      if (!entry.is_regular_file() || entry.path().filename() == "README") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      gBroken.clear();
      textctrl_script::play(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), GuiDefaultFace,
                            app->renderer, record);
      EXPECT_EQ(gBroken, "") << entry.path();
      ++played;
    }
  }
  EXPECT_GE(played, 5);
}

}  // namespace
