// The demo runner's script loader: words and quoting, the argument checks
// of every command with their messages, key names with modifiers, and the inputs
// the script fuzzer keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DemoTestApp.h"
#include "GuiDemoRunner.h"

namespace fs = std::filesystem;

namespace {

// One script for the loader and the exact message it must give; an empty message means the script
// must load.
struct LoadCase {
  std::string script;
  std::string error;  // empty: the script loads
};

// Prints the script quoted, so empty and whitespace-only scripts stay visible in failure output.
std::ostream& operator<<(std::ostream& out, const LoadCase& c) { return out << '"' << c.script << '"'; }

class DemoScriptLoad : public ::testing::TestWithParam<LoadCase> {};

// The runner has no engine: loading only parses and checks. A rejected script leaves no steps
// behind, and the return value agrees with whether a message was set.
TEST_P(DemoScriptLoad, AcceptsOrNamesTheLineAndTheFault) {
  GuiDemoRunner runner(nullptr);
  const LoadCase& c = GetParam();
  const bool loaded = runner.loadFromString(c.script);
  EXPECT_EQ(runner.error, c.error);
  EXPECT_EQ(loaded, c.error.empty());
  if (!loaded) {
    EXPECT_TRUE(runner.steps.empty());
  }
}

// Text for "type": 31 bytes load, 32 are too long. The umlaut cases count bytes, not characters:
// fifteen two-byte umlauts and "!" make 31 bytes, and ß in place of "!" makes 32. 31 bytes and a
// terminating zero fill the 32-byte text of an SDL_TEXTINPUT event.
const std::string k31(31, 'x');
const std::string k32(32, 'x');

// Names of commands, mouse buttons, modifiers and keys are matched case-sensitively ("Click",
// "Left", "Ctrl+q"). Times accept decimal and exponent forms but no negative value, comma, unit,
// overflow, nan or inf, and a quoted leading blank is refused; coordinates must be decimal
// integers that fit; wait_command takes a kind name or a number, negative ones included. Line
// numbers count from 1 and include blank lines.
INSTANTIATE_TEST_SUITE_P(
    Lines, DemoScriptLoad,
    ::testing::Values(
        LoadCase{"", ""}, LoadCase{"   # a comment", ""}, LoadCase{"\t\r", ""},
        LoadCase{"#click", ""}, LoadCase{"Click", "Zeile 1: unbekannter Befehl Click"},
        LoadCase{"scene one\n\nbogus", "Zeile 3: unbekannter Befehl bogus"},
        LoadCase{"scene \"no end", "Zeile 1: Anführungszeichen nicht geschlossen"},
        LoadCase{"scene \"ends with escaped quote\\\"", "Zeile 1: Anführungszeichen nicht geschlossen"},
        LoadCase{"scene", "Zeile 1: falsche Anzahl Argumente für scene"},
        LoadCase{"scene a b", "Zeile 1: falsche Anzahl Argumente für scene"},
        LoadCase{"finish now", "Zeile 1: falsche Anzahl Argumente für finish"},
        LoadCase{"move 1", "Zeile 1: falsche Anzahl Argumente für move"},
        LoadCase{"wait_value a b", "Zeile 1: falsche Anzahl Argumente für wait_value"},
        LoadCase{"wait 2.5", ""}, LoadCase{"wait 0", ""}, LoadCase{"wait 1e3", ""},
        LoadCase{"wait -1", "Zeile 1: ungültige Zeit"}, LoadCase{"wait 1,5", "Zeile 1: ungültige Zeit"},
        LoadCase{"wait 2s", "Zeile 1: ungültige Zeit"}, LoadCase{"wait 1e400", "Zeile 1: ungültige Zeit"},
        LoadCase{"wait nan", "Zeile 1: ungültige Zeit"}, LoadCase{"wait inf", "Zeile 1: ungültige Zeit"},
        LoadCase{"wait \" 1\"", "Zeile 1: ungültige Zeit"},
        LoadCase{"move 10 20", ""}, LoadCase{"move -10 +20 0.5", ""},
        LoadCase{"move 10 20 abc", "Zeile 1: ungültige Zeit"},
        LoadCase{"move 10.5 20", "Zeile 1: ungültige Koordinate"},
        LoadCase{"move 10 0x14", "Zeile 1: ungültige Koordinate"},
        LoadCase{"move 99999999999999999999 1", "Zeile 1: ungültige Koordinate"},
        LoadCase{"move_to ok 1", ""}, LoadCase{"move_to ok soon", "Zeile 1: ungültige Zeit"},
        LoadCase{"mouse_speed 250", ""},
        LoadCase{"mouse_speed 0", "Zeile 1: ungültige Geschwindigkeit"},
        LoadCase{"mouse_speed fast", "Zeile 1: ungültige Geschwindigkeit"},
        LoadCase{"click", ""}, LoadCase{"click right", ""}, LoadCase{"mouse_down middle", ""},
        LoadCase{"mouse_up left", ""},
        LoadCase{"click links", "Zeile 1: unbekannte Maustaste links"},
        LoadCase{"mouse_up Left", "Zeile 1: unbekannte Maustaste Left"},
        LoadCase{"wheel -3", ""}, LoadCase{"wheel 1.5", "Zeile 1: ungültige Schrittzahl"},
        LoadCase{"wheel 5000", "Zeile 1: ungültige Schrittzahl"},
        LoadCase{"key ctrl+q", ""}, LoadCase{"key ctrl++", ""}, LoadCase{"key Return", ""},
        LoadCase{"key Ctrl+q", "Zeile 1: unbekannte Taste Ctrl+q"},
        LoadCase{"key shift+", "Zeile 1: unbekannte Taste shift+"},
        LoadCase{"key nosuchkey", "Zeile 1: unbekannte Taste nosuchkey"},
        LoadCase{"type " + k31, ""}, LoadCase{"type " + k32, "Zeile 1: Text zu lang"},
        LoadCase{"type \"äöüäöüäöüäöüäöü!\"", ""},  // 31 bytes
        LoadCase{"type \"äöüäöüäöüäöüäöüß\"", "Zeile 1: Text zu lang"},
        LoadCase{"wait_window \"Open file\" 5", ""},
        LoadCase{"wait_window_closed x later", "Zeile 1: ungültige Zeit"},
        LoadCase{"wait_command button ok 5", ""}, LoadCase{"wait_command 1000 5", ""},
        LoadCase{"wait_command -7 5", ""},
        LoadCase{"wait_command klick 2", "Zeile 1: unbekanntes Kommando klick"},
        LoadCase{"wait_command button ok x", "Zeile 1: ungültige Zeit"},
        LoadCase{"set name Anna", ""}, LoadCase{"expect status \"Hallo Anna\"", ""},
        LoadCase{"wait_value a b c", "Zeile 1: ungültige Zeit"}),
    [](const ::testing::TestParamInfo<LoadCase>& info) {
      // Test names are built from the case index and its script.
      return guitest::caseName(info.index, info.param.script);
    });

// The words a single line is split into.
std::vector<std::string> argsOf(const std::string& line) {
  GuiDemoRunner runner(nullptr);
  EXPECT_TRUE(runner.loadFromString(line)) << runner.error;
  return runner.steps.empty() ? std::vector<std::string>{} : runner.steps[0].args;
}

TEST(DemoScriptWords, QuotesBlanksAndBackslashes) {
  using V = std::vector<std::string>;
  EXPECT_EQ(argsOf("expect status \"Hallo Anna\""), (V{"status", "Hallo Anna"}));
  EXPECT_EQ(argsOf("set\tname \t Anna\r"), (V{"name", "Anna"}));
  // Inside quotes a backslash before a quote makes that quote part of the word.
  EXPECT_EQ(argsOf(R"(scene "say \"hi\"")"), (V{R"(say "hi")"}));
  // A pair of backslashes stays a pair and does not escape the quote.
  EXPECT_EQ(argsOf(R"(set a "x\\")"), (V{"a", R"(x\\)"}));
  // A backslash before any other character stays as written.
  EXPECT_EQ(argsOf(R"(set a "c:\temp")"), (V{"a", R"(c:\temp)"}));
  // A closing quote ends the word; the next one may follow at once.
  EXPECT_EQ(argsOf(R"(set "a"b)"), (V{"a", "b"}));
  // An empty quoted word is still a word.
  EXPECT_EQ(argsOf(R"(set a "")"), (V{"a", ""}));
  // Quotes inside a plain word are ordinary characters.
  EXPECT_EQ(argsOf(R"(set a b"c)"), (V{"a", "b\"c"}));
}

// Blank and comment lines make no step but still count for the line numbers, and a trailing "\r"
// does not end up in the last argument.
TEST(DemoScriptWords, StepsKeepKindArgumentsAndLine) {
  GuiDemoRunner runner(nullptr);
  ASSERT_TRUE(runner.loadFromString("# tour\nscene Start\n\nmove_to ok 0.5\r\nfinish")) << runner.error;
  ASSERT_EQ(runner.steps.size(), 3u);
  EXPECT_EQ(runner.steps[0].kind, GuiDemoRunner::kScene);
  EXPECT_EQ(runner.steps[0].line, 2);
  EXPECT_EQ(runner.steps[1].kind, GuiDemoRunner::kMoveTo);
  EXPECT_EQ(runner.steps[1].args, (std::vector<std::string>{"ok", "0.5"}));
  EXPECT_EQ(runner.steps[1].line, 4);
  EXPECT_EQ(runner.steps[2].kind, GuiDemoRunner::kFinish);
  EXPECT_EQ(runner.steps[2].line, 5);
  // A later failing load forgets the earlier script.
  EXPECT_FALSE(runner.loadFromString("scene a\nfly"));
  EXPECT_TRUE(runner.steps.empty());
  // A later successful load clears the error message.
  EXPECT_TRUE(runner.loadFromString("scene b"));
  EXPECT_EQ(runner.error, "");
}

// Modifier names are lower-case and joined with "+"; the last part is the key, so "ctrl++" is ctrl
// with the plus key and a lone "+" is the plus key. A repeated modifier counts once, and a single
// upper-case letter gives the same key without shift.
TEST(DemoScriptKeys, ModifiersAndKeyNames) {
  struct Case {
    const char* spec;
    SDL_Keycode key;
    Uint16 mods;
  };
  for (const Case& c : {Case{"a", SDLK_a, 0}, Case{"A", SDLK_a, 0}, Case{"Return", SDLK_RETURN, 0},
                        Case{"ctrl+shift+a", SDLK_a, KMOD_LCTRL | KMOD_LSHIFT},
                        Case{"alt+ctrl+F4", SDLK_F4, KMOD_LALT | KMOD_LCTRL},
                        Case{"ctrl+ctrl+x", SDLK_x, KMOD_LCTRL}, Case{"ctrl++", SDLK_PLUS, KMOD_LCTRL},
                        Case{"+", SDLK_PLUS, 0}, Case{"shift+Tab", SDLK_TAB, KMOD_LSHIFT}}) {
    SDL_Keycode key = SDLK_UNKNOWN;
    // Starts with all bits set to show that a successful parse writes the whole mask, not only
    // adds bits.
    Uint16 mods = 0xffff;
    EXPECT_TRUE(GuiDemoRunner::parseKey(c.spec, key, mods)) << c.spec;
    EXPECT_EQ(key, c.key) << c.spec;
    EXPECT_EQ(mods, c.mods) << c.spec;
  }
  // On every rejected spec both outputs keep the values they had.
  for (const char* bad : {"", "ctrl+", "Ctrl+a", "ctrl+nokey", "meta+a", "ctrl+shift+"}) {
    SDL_Keycode key = SDLK_a;
    Uint16 mods = 7;
    EXPECT_FALSE(GuiDemoRunner::parseKey(bad, key, mods)) << bad;
    EXPECT_EQ(key, SDLK_a) << "unchanged on failure: " << bad;
    EXPECT_EQ(mods, 7) << bad;
  }
  SDL_Keycode key = SDLK_UNKNOWN;
  Uint16 mods = 0;
  // The three-byte spec with a zero byte in the middle is refused as a whole rather than read up
  // to the zero.
  EXPECT_FALSE(GuiDemoRunner::parseKey(std::string("a\0b", 3), key, mods));
}

TEST(DemoScriptFile, ReadsAFileAndNamesAnUnreadableOne) {
  const fs::path path = fs::temp_directory_path() / "trelvano-demo-script-test.txt";
  {
    std::ofstream out(path);
    out << "scene \"Aus einer Datei\"\nwait 0.5\n";
  }
  GuiDemoRunner runner(nullptr);
  EXPECT_TRUE(runner.load(path.string())) << runner.error;
  EXPECT_EQ(runner.steps.size(), 2u);
  fs::remove(path);
  // After the file is removed the load fails with the path in the message and drops the two steps
  // loaded before.
  EXPECT_FALSE(runner.load(path.string()));
  EXPECT_EQ(runner.error, "Drehbuch nicht lesbar: " + path.string());
  EXPECT_TRUE(runner.steps.empty());
}

// The fuzzer's seeds and every input it once failed on: the loader's
// verdict is whole and a script it accepts plays to an end against the
// form without breaking anything.
TEST(DemoScriptFuzzReplay, KeptInputsLoadAndPlay) {
  // Inputs come from the seeds in the source tree and from kept inputs in the test data directory;
  // a missing directory is skipped and README files are not inputs, but at least three inputs must
  // be found overall.
  std::vector<fs::path> inputs;
  for (const fs::path& dir : {fs::path(TRELVANO_SOURCE_DIR) / "tests/fuzz/demoscript/seeds",
                             fs::path(TRELVANO_TEST_DATA) / "fuzz/demo"}) {
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.is_regular_file() && entry.path().filename() != "README") inputs.push_back(entry.path());
    }
  }
  ASSERT_GE(inputs.size(), 3u);
  for (const fs::path& input : inputs) {
    // Read as binary so the bytes reach the loader unchanged.
    std::ifstream in(input, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    GuiDemoRunner loader(nullptr);
    // A rejected input must still produce a message that names its line.
    if (!loader.loadFromString(text)) {
      EXPECT_EQ(loader.error.rfind("Zeile ", 0), 0u) << input;
      continue;
    }
    // Each accepted input plays in a fresh engine and form, so one input cannot leave state behind
    // for the next.
    guitest::HeadlessEngine engine;
    AppWindow* app = engine.openWindow(320, 240, "demo");
    ASSERT_NE(app, nullptr);
    MainAppWindow = app;
    guitest::buildDemoForm(engine, app);
    GuiDemoRunner runner(&engine);
    // The checked steps are copied over instead of loading the text again.
    runner.steps = loader.steps;
    engine.demoRunner = &runner;
    // At most 400 frames of 50 ms, 20 s of script time.
    guitest::playDemo(engine, runner, 1000, 400, 50);
    // Once the runner has stopped it must hold no mouse button.
    EXPECT_FALSE(!runner.isRunning() && runner.buttonsDown != 0) << input;
    if (runner.state == GuiDemoRunner::Failed) {
      EXPECT_EQ(runner.error.rfind("Zeile ", 0), 0u) << input;
    }
    // Detached before the runner and the engine leave scope at the end of the iteration.
    engine.demoRunner = nullptr;
  }
}

}  // namespace
