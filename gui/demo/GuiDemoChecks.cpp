// GuiDemoRunner: widget values, observed commands and run-time failures.
//
// A value target is a widget name, or "widget.part" for a named part of a
// composite widget; a name that holds a dot is first looked up whole.
// Every failure ends the script, records "Zeile N: ..." in `error` and asks
// the program to quit, so an unattended run ends with a verdict.
#include <algorithm>

#include "AppWindow.h"
#include "GuiDemoParse.h"
#include "GuiDemoRunner.h"
#include "GuiEngine.h"

using namespace demo_script;

// Fails when no app window is selected. The whole spec is looked up first, so a widget whose name
// contains a dot is found as it is. Otherwise the text before the first dot names the owner and
// the rest becomes part: "a.b.c" gives owner "a" and part "b.c".
GuiObject* GuiDemoRunner::valueTarget(const std::string& spec, std::string& part) {
  AppWindow* app = window();
  if (!app) {
    fail("kein Fenster ausgewählt");
    return nullptr;
  }
  part.clear();
  GuiWindow* root = app->main_window;
  if (root) {
    if (GuiObject* whole = root->findByName(spec)) return whole;
    const size_t dot = spec.find('.');
    if (dot != std::string::npos) {
      if (GuiObject* owner = root->findByName(spec.substr(0, dot))) {
        part = spec.substr(dot + 1);
        return owner;
      }
    }
  }
  // Reached when neither the whole spec nor its owner is found in the main window, or when there
  // is no main window.
  fail("Control \"" + spec + "\" nicht gefunden");
  return nullptr;
}

bool GuiDemoRunner::valueOf(const std::string& spec, std::string& out) {
  std::string part;
  GuiObject* target = valueTarget(spec, part);
  if (!target) return false;
  // An empty part reads the widget's own value; otherwise the named part's value is read.
  const bool read = part.empty() ? target->getValueText(out) : target->getValueTextOf(part, out);
  if (!read) {
    fail("Control \"" + spec + "\" hat keinen Wert");
    return false;
  }
  return true;
}

void GuiDemoRunner::setValue(const std::string& spec, const std::string& value) {
  std::string current;
  // Reading the current value first checks that the spec resolves to something with a value; on
  // failure nothing is changed.
  if (!valueOf(spec, current)) return;
  std::string part;
  GuiObject* target = valueTarget(spec, part);
  if (!target) return;
  // seen is emptied before the value is set, so only entries recorded after this point remain.
  seen.clear();
  const bool taken = part.empty() ? target->setValueText(value) : target->setValueTextOf(part, value);
  if (!taken) fail("ungültiger Wert \"" + value + "\" für Control \"" + spec + "\"");
}

void GuiDemoRunner::expectValue(const std::string& spec, const std::string& expected) {
  std::string actual;
  if (!valueOf(spec, actual)) return;
  // The comparison is exact, character for character.
  if (actual != expected) {
    fail("\"" + spec + "\" hat \"" + actual + "\" statt \"" + expected + "\"");
  }
}

bool GuiDemoRunner::commandSeen(const Step& step) const {
  int id = 0;
  // An unparsable command id gives false. With three arguments, the second must equal the source
  // name; with any other count, a command from any source matches.
  if (!parseCommandId(step.args[0], id)) return false;
  const bool bySource = step.args.size() == 3;
  return std::any_of(seen.begin(), seen.end(), [&](const Seen& s) {
    return s.cmdId == id && (!bySource || s.sourceName == step.args[1]);
  });
}

void GuiDemoRunner::fail(const std::string& message) {
  // The line comes from the current step, or is 0 once stepIndex has run past the last step.
  const int line = stepIndex < steps.size() ? steps[stepIndex].line : 0;
  error = "Zeile " + std::to_string(line) + ": " + message;
  SDL_Log("Demo-Fehler in %s", error.c_str());
  stop(Failed);
  if (engine) engine->quitRequested = true;
}

// True only when the object is on the main window's popup stack.
bool GuiDemoRunner::isPopup(const AppWindow* appWindow, const GuiObject* object) const {
  if (!appWindow || !appWindow->main_window || !object) return false;
  const auto& popups = appWindow->main_window->popups;
  return std::find(popups.begin(), popups.end(), object) != popups.end();
}

std::string GuiDemoRunner::describe(AppWindow* appWindow, GuiObject* object) const {
  std::string text = object->className();
  if (!object->name.empty()) text += " \"" + object->name + "\"";
  if (isPopup(appWindow, object)) text += ", offenes Popup";
  return text;
}

std::string GuiDemoRunner::whatIsHit(AppWindow* appWindow, const SDL_Rect& rect) const {
  // Example: the rectangle (10, 20, 40, 10) is reported by its centre (30, 25). The object hit
  // there is described, or the point is reported as outside the window when nothing is hit.
  const int cx = rect.x + rect.w / 2;
  const int cy = rect.y + rect.h / 2;
  const std::string centre = " (Mitte " + std::to_string(cx) + "," + std::to_string(cy);
  GuiObject* hit = appWindow && appWindow->main_window ? appWindow->main_window->objectAt(cx, cy)
                                                        : nullptr;
  if (!hit) return centre + " liegt außerhalb des Fensters)";
  return centre + " trifft " + describe(appWindow, hit) + ")";
}
