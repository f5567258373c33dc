// GuiDemoRunner: reading scripts. Every line is checked completely when the
// script is loaded, so that playback only meets run-time failures (missing
// windows and widgets, time-outs, wrong values).
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "GuiDemoParse.h"
#include "GuiDemoRunner.h"
#include "GuiObject.h"

// The order must match Kind, because trace looks up COMMANDS[step.kind]; minArgs and maxArgs are
// checked by parseLine before any step is stored.
const GuiDemoRunner::Command GuiDemoRunner::COMMANDS[] = {
    {"scene", kScene, 1, 1},
    {"wait", kWait, 1, 1},
    {"window", kWindow, 1, 1},
    {"move", kMove, 2, 3},
    {"move_to", kMoveTo, 1, 2},
    {"mouse_speed", kMouseSpeed, 1, 1},
    {"click", kClick, 0, 1},
    {"mouse_down", kMouseDown, 0, 1},
    {"mouse_up", kMouseUp, 0, 1},
    {"wheel", kWheel, 1, 1},
    {"key", kKey, 1, 1},
    {"type", kType, 1, 1},
    {"wait_window", kWaitWindow, 2, 2},
    {"wait_window_closed", kWaitWindowClosed, 2, 2},
    {"wait_command", kWaitCommand, 2, 3},
    {"set", kSet, 2, 2},
    {"expect", kExpect, 2, 2},
    {"wait_value", kWaitValue, 3, 3},
    {"finish", kFinish, 0, 0},
};
const size_t GuiDemoRunner::kCommandCount = sizeof(COMMANDS) / sizeof(COMMANDS[0]);

// wait_command accepts these names in place of a numeric id; parseCommandId looks them up before
// it tries an integer.
const GuiDemoRunner::CommandName GuiDemoRunner::GUI_COMMANDS[] = {
    {"button", GUI_CMD_BUTTON},
    {"menu", GUI_CMD_MENU},
    {"image_panel", GUI_CMD_IMAGE_PANEL},
    {"combobox_changed", GUI_CMD_COMBOBOX_CHANGED},
    {"slider_changed", GUI_CMD_SLIDER_CHANGED},
    {"modal_closed", GUI_CMD_MODAL_CLOSED},
    {"propertygrid_changed", 1015},
    {"treelist_selected", GUI_CMD_TREE_SELECTION_CHANGED},
    {"treelist_expanded", GUI_CMD_TREE_EXPANSION_CHANGED},
};
const size_t GuiDemoRunner::kGuiCommandCount = sizeof(GUI_COMMANDS) / sizeof(GUI_COMMANDS[0]);

namespace demo_script {

namespace {
// '\r' counts as blank so that lines ending in CRLF split like lines ending in LF.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
}  // namespace

// Splits a line into words. A word that starts with a double quote runs to
// the next unescaped quote; inside it \" is a quote, a pair of backslashes
// stays as it is (and does not escape what follows), anything else is
// taken literally. False for a quote that is never closed.
bool tokenize(const std::string& text, std::vector<std::string>& words) {
  // Cleared first, so a refused line leaves only the words read before the open quote.
  words.clear();
  size_t at = 0;
  const size_t n = text.size();
  while (at < n) {
    if (isBlank(text[at])) {
      ++at;
      continue;
    }
    std::string word;
    if (text[at] == '"') {
      ++at;
      bool closed = false;
      while (at < n) {
        const char c = text[at];
        if (c == '\\' && at + 1 < n && (text[at + 1] == '"' || text[at + 1] == '\\')) {
          if (text[at + 1] == '"') {
            word += '"';
          } else {
            word += "\\\\";
          }
          at += 2;
          continue;
        }
        ++at;
        if (c == '"') {
          closed = true;
          break;
        }
        word += c;
      }
      // A closing quote ends the word even without a following blank: "ab"cd gives the two words
      // ab and cd, and "" gives an empty word.
      if (!closed) return false;
    } else {
      while (at < n && !isBlank(text[at])) word += text[at++];
    }
    words.push_back(std::move(word));
  }
  return true;
}

// A whole C-locale number, finite and not negative.
bool parseSeconds(const std::string& text, double& out) {
  // A leading blank is refused here so the number has to begin the word.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  double value = 0;
  if (!GuiObject::parseValue(text, value)) return false;
  // !(value >= 0) also rejects NaN, which compares false with everything.
  if (!std::isfinite(value) || !(value >= 0)) return false;
  out = value;
  return true;
}

// A whole base-10 integer with an optional sign, within +-limit.
bool parseInteger(const std::string& text, long limit, long& out) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  // strtol reads c_str(), which would stop at an embedded zero.
  if (text.find('\0') != std::string::npos) return false;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // errno reports overflow, and end must reach the end of the text: "12px" and "0x10" are refused,
  // "+7" is accepted.
  if (errno != 0 || end != text.c_str() + text.size()) return false;
  // With kMaxWheelSteps as the limit, 1000 and -1000 pass and 1001 is refused.
  if (value < -limit || value > limit) return false;
  out = value;
  return true;
}

// "left", "middle", "right" or nothing (left).
bool parseButton(const std::vector<std::string>& args, int& button) {
  // Only the first word is looked at; the button commands take at most one.
  if (args.empty() || args[0] == "left") {
    button = SDL_BUTTON_LEFT;
  } else if (args[0] == "middle") {
    button = SDL_BUTTON_MIDDLE;
  } else if (args[0] == "right") {
    button = SDL_BUTTON_RIGHT;
  } else {
    return false;
  }
  return true;
}

// A wait_command command: a name of GUI_COMMANDS or an integer.
bool parseCommandId(const std::string& text, int& id) {
  // A name is tried before the number, and numbers must fit in an int.
  for (size_t i = 0; i < GuiDemoRunner::kGuiCommandCount; ++i) {
    if (text == GuiDemoRunner::GUI_COMMANDS[i].name) {
      id = GuiDemoRunner::GUI_COMMANDS[i].id;
      return true;
    }
  }
  long value = 0;
  if (!parseInteger(text, 2147483647L, value)) return false;
  id = static_cast<int>(value);
  return true;
}

}  // namespace demo_script

using namespace demo_script;

bool GuiDemoRunner::parseKey(const std::string& spec, SDL_Keycode& key, Uint16& modifiers) {
  // SDL_GetKeyFromName reads a C string, which an embedded zero would cut short.
  if (spec.find('\0') != std::string::npos) return false;
  static const struct {
    const char* prefix;
    Uint16 flag;
  } kModifiers[] = {{"ctrl+", KMOD_LCTRL}, {"shift+", KMOD_LSHIFT}, {"alt+", KMOD_LALT}};
  Uint16 mods = 0;
  size_t at = 0;
  // Prefixes may come in any order and are matched case-sensitively; the loop repeats until none
  // matches. For "ctrl++", "ctrl+" is taken at 0 because 5 < 6, and the remaining "+" is the key
  // name.
  for (bool more = true; more;) {
    more = false;
    for (const auto& modifier : kModifiers) {
      const size_t length = std::char_traits<char>::length(modifier.prefix);
      // A plus sign at the very end is the key itself ("ctrl++").
      if (spec.compare(at, length, modifier.prefix) == 0 && at + length < spec.size()) {
        mods |= modifier.flag;
        at += length;
        more = true;
      }
    }
  }
  const SDL_Keycode found = SDL_GetKeyFromName(spec.c_str() + at);
  if (found == SDLK_UNKNOWN) return false;
  // key and modifiers are written only on success.
  key = found;
  modifiers = mods;
  return true;
}

bool GuiDemoRunner::load(const std::string& path) {
  size_t size = 0;
  void* data = SDL_LoadFile(path.c_str(), &size);
  if (!data) {
    steps.clear();
    error = "Drehbuch nicht lesbar: " + path;
    return false;
  }
  // The size is passed so that text after an embedded zero is kept.
  const std::string text(static_cast<const char*>(data), size);
  SDL_free(data);
  return loadFromString(text);
}

bool GuiDemoRunner::loadFromString(const std::string& text) {
  // On failure the script is left with no steps and with error set by refuse.
  steps.clear();
  error.clear();
  int line = 1;
  size_t begin = 0;
  for (;;) {
    // Lines are numbered from 1; a trailing newline adds one empty last line, which parseLine
    // skips.
    const size_t end = text.find('\n', begin);
    const std::string current =
        text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    if (!parseLine(current, line)) {
      steps.clear();
      return false;
    }
    if (end == std::string::npos) break;
    begin = end + 1;
    ++line;
  }
  return true;
}

bool GuiDemoRunner::refuse(int line, const std::string& message) {
  error = "Zeile " + std::to_string(line) + ": " + message;
  return false;
}

bool GuiDemoRunner::parseLine(const std::string& text, int line) {
  std::vector<std::string> words;
  if (!tokenize(text, words)) return refuse(line, "Anführungszeichen nicht geschlossen");
  // A first word beginning with '#', even a quoted one, makes the whole line a comment; a '#' in a
  // later word does not.
  if (words.empty() || words[0].compare(0, 1, "#") == 0) return true;
  const Command* command = nullptr;
  for (size_t i = 0; i < kCommandCount; ++i) {
    // There is no break, but the names are distinct, so at most one entry matches.
    if (words[0] == COMMANDS[i].name) command = &COMMANDS[i];
  }
  if (!command) return refuse(line, "unbekannter Befehl " + words[0]);
  std::vector<std::string> args(words.begin() + 1, words.end());
  const int count = static_cast<int>(args.size());
  if (count < command->minArgs || count > command->maxArgs) {
    return refuse(line, std::string("falsche Anzahl Argumente für ") + command->name);
  }
  if (!checkArguments(*command, args, line)) return false;
  // The checked words are stored as they are; playback parses them again as it needs them.
  steps.push_back(Step{command->kind, std::move(args), line});
  return true;
}

bool GuiDemoRunner::checkArguments(const Command& command, const std::vector<std::string>& args,
                                   int line) {
  double seconds = 0;
  long integer = 0;
  switch (command.kind) {
    case kWait:
      if (!parseSeconds(args[0], seconds)) return refuse(line, "ungültige Zeit");
      break;
    case kMove:
      if (!parseInteger(args[0], kMaxCoordinate, integer) ||
          !parseInteger(args[1], kMaxCoordinate, integer)) {
        return refuse(line, "ungültige Koordinate");
      }
      if (args.size() > 2 && !parseSeconds(args[2], seconds)) return refuse(line, "ungültige Zeit");
      break;
    case kMoveTo:
      if (args.size() > 1 && !parseSeconds(args[1], seconds)) return refuse(line, "ungültige Zeit");
      break;
    case kMouseSpeed:
      // The speed must be positive because startMove divides distances by it.
      if (!parseSeconds(args[0], seconds) || !(seconds > 0)) {
        return refuse(line, "ungültige Geschwindigkeit");
      }
      break;
    case kClick:
    case kMouseDown:
    case kMouseUp: {
      int button = 0;
      // args[0] is read only on failure, and an empty args list always succeeds, so the index
      // exists.
      if (!parseButton(args, button)) return refuse(line, "unbekannte Maustaste " + args[0]);
      break;
    }
    case kWheel:
      if (!parseInteger(args[0], kMaxWheelSteps, integer)) return refuse(line, "ungültige Schrittzahl");
      break;
    case kKey: {
      SDL_Keycode key = SDLK_UNKNOWN;
      Uint16 modifiers = 0;
      if (!parseKey(args[0], key, modifiers)) return refuse(line, "unbekannte Taste " + args[0]);
      break;
    }
    case kType:
      // The limit counts bytes, so a multibyte UTF-8 character uses several of the 31.
      if (args[0].size() > kMaxTypeBytes) return refuse(line, "Text zu lang");
      break;
    case kWaitWindow:
    case kWaitWindowClosed:
    case kWaitCommand:
    case kWaitValue:
      // The time-out is always the last word: wait_value name value 5, or wait_command button 3.
      if (!parseSeconds(args.back(), seconds)) return refuse(line, "ungültige Zeit");
      if (command.kind == kWaitCommand) {
        int id = 0;
        if (!parseCommandId(args[0], id)) return refuse(line, "unbekanntes Kommando " + args[0]);
      }
      break;
    default:
      break;
  }
  return true;
}
