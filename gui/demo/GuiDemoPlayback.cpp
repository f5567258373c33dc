// GuiDemoRunner: the script clock, the steps, and the input it queues.
//
// Input goes to the back of the engine's injectedEvents, which the engine
// serves before SDL's own queue, one event an iteration; a new step starts
// only once that queue is empty, so the program has seen every event of
// the step before. Script time advances by at most 50 ms a frame.
#include <algorithm>
#include <cmath>

#include "AppWindow.h"
#include "GuiDemoParse.h"
#include "GuiDemoRunner.h"
#include "GuiEngine.h"
#include "GuiMenu.h"

using namespace demo_script;

// The environment is read once, at construction, so changes to the variables later in the run are
// not seen.
GuiDemoRunner::GuiDemoRunner(GuiEngine* engine) : engine(engine) { readEnvironment(); }

// The engine may be gone already: it is not touched here. An application
// that keeps its engine detaches the runner before deleting it.
GuiDemoRunner::~GuiDemoRunner() {
  // Gives back the system cursor that start hid.
  if (state == Running) SDL_ShowCursor(SDL_ENABLE);
  // After TTF_Quit the font is gone with the library.
  if (titleFont && TTF_WasInit()) TTF_CloseFont(titleFont);
  titleFont = nullptr;
}

void GuiDemoRunner::update(Uint32 now) {
  // Only Idle starts a run, so after Finished, Failed or Interrupted the runner stays stopped.
  if (state == Idle) {
    // The window id is published before the gate is checked, so a recorder can find the window
    // while the script is still held back.
    if (!windowIdPath.empty() && !windowIdWritten) writeWindowId();
    if (!startGatePath.empty()) {
      // The script is held back while the gate file exists.
      if (SDL_RWops* gate = SDL_RWFromFile(startGatePath.c_str(), "rb")) {
        SDL_RWclose(gate);
        return;
      }
    }
    start(now);
  }
  if (state != Running) return;

  followWindow();
  // Unsigned subtraction keeps dt right across a tick wrap; a 16 ms frame gives 0.016 s, while a
  // one-second stall counts only 0.05 s, so a slow frame cannot jump through a step.
  const double dt = std::min((now - lastTick) / 1000.0, kMaxFrameStep);
  lastTick = now;
  ++frameCount;
  clickFlash = std::max(0.0, clickFlash - dt);
  // A step that starts in this update begins with elapsed at 0, so this frame's time is not
  // counted for it.
  if (stepActive) elapsed += dt;

  // Several steps that finish at once (scene, set, expect) run in one update, but after any step
  // that queued input the loop returns at the queue check until the engine has delivered those
  // events.
  while (state == Running) {
    if (!stepActive) {
      if (engine && !engine->injectedEvents.empty()) return;
      if (stepIndex >= steps.size()) {
        stop(Finished);
        return;
      }
      stepActive = true;
      elapsed = 0;
      // startStep may call fail or stop, which ends the loop through the state test.
      startStep(steps[stepIndex]);
      continue;
    }
    if (stepIndex >= steps.size()) {  // the script was replaced meanwhile
      stepActive = false;
      continue;
    }
    // An unfinished step stays active, and the next update adds its frame time to elapsed.
    if (!stepDue(steps[stepIndex])) return;
    advance();
  }
}

void GuiDemoRunner::start(Uint32 now) {
  state = Running;
  // startTick is the zero point of the times in the scene file.
  startTick = lastTick = now;
  truncateScenes();
  AppWindow* app = MainAppWindow ? MainAppWindow : (engine ? engine->activeAppWindow() : nullptr);
  windowId = app ? app->id : 0;
  if (app && app->window) {
    int wx = 0, wy = 0, ww = 0, wh = 0;
    SDL_GetWindowPosition(app->window, &wx, &wy);
    SDL_GetWindowSize(app->window, &ww, &wh);
    // The cursor starts at the centre of the main window in screen coordinates; without an SDL
    // window it keeps its previous value.
    cursorX = wx + ww / 2.0f;
    cursorY = wy + wh / 2.0f;
  }
  // From and to are equal, so nothing moves until a move step sets a target.
  moveFromX = moveToX = cursorX;
  moveFromY = moveToY = cursorY;
  SDL_ShowCursor(SDL_DISABLE);
}

void GuiDemoRunner::startStep(const Step& step) {
  if (traceEnabled) trace(step);
  stepDuration = 0;
  // A speed that is zero, negative, NaN or infinite counts as 1; speed 2 turns a 3 s wait into 1.5
  // s.
  const double pace = speed > 0 && std::isfinite(speed) ? speed : 1.0;
  const std::vector<std::string>& args = step.args;
  double seconds = 0;
  int button = SDL_BUTTON_LEFT;
  switch (step.kind) {
    // Steps built by parseLine passed the argument count check, which is what makes args[0] and
    // args[1] safe to index here.
    case kScene:
      logScene(args[0]);
      break;
    case kWait:
      // The word was checked when the script was loaded; Step keeps only the words, so it is
      // parsed again.
      if (parseSeconds(args[0], seconds)) stepDuration = seconds / pace;
      break;
    case kWindow: {
      AppWindow* found = findWindow(args[0]);
      if (!found) {
        fail("Fenster \"" + args[0] + "\" nicht gefunden");
        return;
      }
      // followWindow sees a new id, records this window's position and shifts nothing, so
      // switching windows does not move the cursor.
      windowId = found->id;
      followWindow();
      break;
    }
    case kMove:
    case kMoveTo:
      startMove(step);
      break;
    case kMouseSpeed:
      if (parseSeconds(args[0], seconds) && seconds > 0) mouseSpeed = seconds;
      break;
    case kClick:
      // Without a button word, or if the word does not parse, the left button is used.
      parseButton(args, button);
      // seen is emptied before each input step, so wait_command matches only commands that arrive
      // after this input.
      seen.clear();
      pushButton(button, true);
      // The button is released in stepDue once this hold time has passed.
      stepDuration = kClickHold / pace;
      break;
    case kMouseDown:
      parseButton(args, button);
      seen.clear();
      pushButton(button, true);
      // No duration: the button stays held, and marked in buttonsDown, until mouse_up or stop.
      break;
    case kMouseUp:
      parseButton(args, button);
      pushButton(button, false);
      break;
    case kWheel: {
      if (!window()) {
        fail("kein Fenster ausgewählt");
        return;
      }
      long count = 0;
      parseInteger(args[0], kMaxWheelSteps, count);
      seen.clear();
      int wx = 0, wy = 0;
      // The wheel event carries the cursor's window-local position, as a real wheel event does.
      toWindow(wx, wy);
      SDL_Event event{};
      event.type = SDL_MOUSEWHEEL;
      event.wheel.windowID = windowId;
      event.wheel.x = 0;
      event.wheel.y = static_cast<Sint32>(count);
      event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
      event.wheel.mouseX = wx;
      event.wheel.mouseY = wy;
      inject(event);
      break;
    }
    case kKey:
      seen.clear();
      pushKey(args[0]);
      break;
    case kType: {
      seen.clear();
      SDL_Event event{};
      event.type = SDL_TEXTINPUT;
      event.text.windowID = windowId;
      // The copy is capped so the text and its zero fit SDL's 32-byte field; the loader refuses
      // longer text anyway.
      const size_t length = std::min(args[0].size(), kMaxTypeBytes);
      std::copy_n(args[0].data(), length, event.text.text);
      event.text.text[length] = '\0';
      inject(event);
      break;
    }
    case kSet:
      setValue(args[0], args[1]);
      break;
    case kExpect:
      expectValue(args[0], args[1]);
      break;
    case kWaitWindow:
    case kWaitWindowClosed:
    case kWaitCommand:
    case kWaitValue:
      // Time-outs are real seconds, not scaled by the speed.
      if (parseSeconds(args.back(), seconds)) stepDuration = seconds;
      break;
    case kFinish:
      // Stopping first leaves the state no longer Running, which ends update's step loop.
      stop(Finished);
      if (engine) engine->quitRequested = true;
      break;
    default:
      break;
  }
}

void GuiDemoRunner::startMove(const Step& step) {
  AppWindow* app = window();
  if (!app) {
    fail("kein Fenster ausgewählt");
    return;
  }
  followWindow();
  int wx = 0, wy = 0;
  if (app->window) SDL_GetWindowPosition(app->window, &wx, &wy);
  double explicitSeconds = -1;
  float targetX = 0, targetY = 0;
  // move coordinates are relative to the window's top-left corner: move 10 20 in a window at
  // 100,50 aims at screen 110,70.
  if (step.kind == kMove) {
    long x = 0, y = 0;
    parseInteger(step.args[0], kMaxCoordinate, x);
    parseInteger(step.args[1], kMaxCoordinate, y);
    targetX = static_cast<float>(x + wx);
    targetY = static_cast<float>(y + wy);
    if (step.args.size() > 2) parseSeconds(step.args[2], explicitSeconds);
  } else {
    const std::string& name = step.args[0];
    GuiWindow* root = app->main_window;
    // A widget found by name is used first; otherwise findPart is asked for a named part, yielding
    // its owner and rectangle.
    GuiObject* target = root ? root->findByName(name) : nullptr;
    SDL_Rect rect{0, 0, 0, 0};
    GuiLocation location;
    bool located = false;
    if (target) {
      rect = target->rect();
      // locate must succeed as well; otherwise the target counts as unreachable and the failure
      // names what lies over its rectangle.
      located = root->locate(target, location);
    } else {
      GuiObject* owner = nullptr;
      if (!root || !root->findPart(name, owner, rect)) {
        fail("Control \"" + name + "\" nicht gefunden");
        return;
      }
      located = root->locate(owner, rect, location);
    }
    if (!located) {
      fail("Control \"" + name + "\" nicht erreichbar" + whatIsHit(app, rect));
      return;
    }
    targetX = static_cast<float>(location.center.x + wx);
    targetY = static_cast<float>(location.center.y + wy);
    if (step.args.size() > 1) parseSeconds(step.args[1], explicitSeconds);
  }
  moveFromX = cursorX;
  moveFromY = cursorY;
  moveToX = targetX;
  moveToY = targetY;
  double seconds = explicitSeconds;
  if (seconds < 0) {
    // The automatic duration is distance / mouseSpeed, clamped to 0.5–2 s: 300 px at 500 px/s
    // takes 0.6 s, 100 px is raised to 0.5 s, and 2000 px is cut to 2 s.
    const double distance = std::hypot(double(moveToX) - moveFromX, double(moveToY) - moveFromY);
    seconds = std::clamp(distance / mouseSpeed, kMinAutoMove, kMaxAutoMove);
  }
  const double pace = speed > 0 && std::isfinite(speed) ? speed : 1.0;
  // Explicit and automatic durations are both scaled by the speed.
  stepDuration = seconds / pace;
}

bool GuiDemoRunner::stepDue(const Step& step) {
  // p is the step's progress from 0 to 1; a step with no duration counts as done at once.
  double p = stepDuration > 0 ? elapsed / stepDuration : 1.0;
  if (stepDuration <= 0 || p > 1) p = 1;
  const std::vector<std::string>& args = step.args;
  switch (step.kind) {
    case kWait:
      return p >= 1;
    case kMove:
    case kMoveTo: {
      // Smoothstep f = 3p² − 2p³ starts and ends at zero speed: f is 0.15625 at p = 0.25 and 0.5
      // at p = 0.5.
      const double f = (3 - 2 * p) * p * p;
      setCursor(static_cast<float>(moveFromX + (moveToX - moveFromX) * f),
                static_cast<float>(moveFromY + (moveToY - moveFromY) * f));
      return p >= 1;
    }
    case kClick:
      // The release waits until the hold time has passed and uses the same button word as the
      // press.
      if (p < 1) return false;
      {
        int button = SDL_BUTTON_LEFT;
        parseButton(args, button);
        pushButton(button, false);
      }
      return true;
    case kWaitWindow:
      // The condition is tested before the time-out, so a window that appears on the last frame
      // still counts as success.
      if (findWindow(args[0])) return true;
      if (p >= 1) fail("Zeitüberschreitung bei Öffnen von Fenster \"" + args[0] + "\"");
      return false;
    case kWaitWindowClosed:
      if (!findWindow(args[0])) return true;
      if (p >= 1) fail("Zeitüberschreitung bei Schließen von Fenster \"" + args[0] + "\"");
      return false;
    case kWaitCommand:
      if (commandSeen(step)) return true;
      if (p >= 1) fail("Zeitüberschreitung beim Warten auf Kommando " + args[0]);
      return false;
    case kWaitValue: {
      std::string actual;
      if (!valueOf(args[0], actual)) return false;
      if (actual == args[1]) return true;
      if (p >= 1) {
        fail("Zeitüberschreitung: \"" + args[0] + "\" hat \"" + actual + "\" statt \"" + args[1] +
             "\"");
      }
      return false;
    }
    default:
      return true;
  }
}

void GuiDemoRunner::advance() {
  ++stepIndex;
  stepActive = false;
}

void GuiDemoRunner::stop(State newState) {
  // Scripted buttons still down are released so the program does not keep seeing a pressed button;
  // bit n-1 stands for button n.
  for (int button : {SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT}) {
    if (buttonsDown & (1 << (button - 1))) pushButton(button, false);
  }
  // Cleared even when pushButton could not inject a release because no window was selected.
  buttonsDown = 0;
  state = newState;
  sceneTitle.clear();
  releaseFonts();
  SDL_ShowCursor(SDL_ENABLE);
}

AppWindow* GuiDemoRunner::window() const {
  // A windowId of 0 means no window is selected.
  if (!engine || windowId == 0) return nullptr;
  const auto found = engine->windows.find(windowId);
  return found == engine->windows.end() ? nullptr : found->second;
}

AppWindow* GuiDemoRunner::findWindow(const std::string& title) const {
  if (!engine) return nullptr;
  for (const auto& entry : engine->windows) {
    // The first window in the engine's map whose title matches is returned.
    if (entry.second && entry.second->title == title) return entry.second;
  }
  return nullptr;
}

bool GuiDemoRunner::toWindow(int& wx, int& wy) const {
  AppWindow* app = window();
  if (!app) return false;
  int px = 0, py = 0;
  if (app->window) SDL_GetWindowPosition(app->window, &px, &py);
  // Rounded to the nearest pixel: a cursor at x 100.6 over a window at x 50 gives 51.
  wx = static_cast<int>(std::lround(cursorX)) - px;
  wy = static_cast<int>(std::lround(cursorY)) - py;
  return true;
}

void GuiDemoRunner::followWindow() {
  AppWindow* app = window();
  if (!app || !app->window) {
    followedWindowId = 0;
    return;
  }
  int wx = 0, wy = 0;
  SDL_GetWindowPosition(app->window, &wx, &wy);
  // Shifts only when the same window was followed last time and has moved since.
  if (followedWindowId == app->id && (wx != windowX || wy != windowY)) {
    // The user moved the window: the cursor and the move in progress go
    // along with it.
    const float dx = static_cast<float>(wx - windowX), dy = static_cast<float>(wy - windowY);
    cursorX += dx;
    cursorY += dy;
    moveFromX += dx;
    moveFromY += dy;
    moveToX += dx;
    moveToY += dy;
  }
  followedWindowId = app->id;
  windowX = wx;
  windowY = wy;
}

void GuiDemoRunner::setCursor(float sx, float sy) {
  int oldX = 0, oldY = 0, newX = 0, newY = 0;
  const bool hadOld = toWindow(oldX, oldY);
  cursorX = sx;
  cursorY = sy;
  // Motion is injected only when both old and new positions map into the window and the pixel
  // changed, so sub-pixel steps send nothing.
  if (!hadOld || !toWindow(newX, newY) || (newX == oldX && newY == oldY)) return;
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.windowID = windowId;
  // buttonsDown uses SDL's button mask layout, bit n-1 for button n, so a drag reports its held
  // button.
  event.motion.state = static_cast<Uint32>(buttonsDown);
  event.motion.x = newX;
  event.motion.y = newY;
  event.motion.xrel = newX - oldX;
  event.motion.yrel = newY - oldY;
  inject(event);
}

void GuiDemoRunner::pushButton(int button, bool down) {
  int wx = 0, wy = 0;
  // Without a window no event is sent and buttonsDown is left unchanged.
  if (!toWindow(wx, wy)) return;
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.windowID = windowId;
  event.button.button = static_cast<Uint8>(button);
  event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = 1;
  event.button.x = wx;
  event.button.y = wy;
  inject(event);
  const int bit = 1 << (button - 1);
  if (down) {
    // Each press restarts the flash at full size and brightness.
    clickFlash = kClickFlash;
    buttonsDown |= bit;
  } else {
    buttonsDown &= ~bit;
  }
}

void GuiDemoRunner::pushKey(const std::string& spec) {
  SDL_Keycode key = SDLK_UNKNOWN;
  Uint16 modifiers = 0;
  // A spec that does not parse sends nothing.
  if (!parseKey(spec, key, modifiers)) return;
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.windowID = windowId;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  event.key.keysym.mod = modifiers;
  inject(event);
  // The same event is reused for the release, so key, scancode and modifiers match the press.
  event.type = SDL_KEYUP;
  event.key.state = SDL_RELEASED;
  inject(event);
}

void GuiDemoRunner::inject(const SDL_Event& event) {
  if (!engine) return;
  SDL_Event stamped = event;
  // Widgets that time clicks read the stamp, as they do on real events.
  stamped.common.timestamp = SDL_GetTicks();
  // Appended at the back, so injected events are delivered in the order the steps queued them.
  engine->injectedEvents.push_back(stamped);
}

bool GuiDemoRunner::acceptRealEvent(const SDL_Event& event) {
  // While the demo is not running, every real event passes through.
  if (state != Running) return true;
  switch (event.type) {
    case SDL_KEYDOWN:
    // A real key or button press stops the demo and is still delivered to the program.
    case SDL_MOUSEBUTTONDOWN:
      SDL_Log("Demo durch Benutzereingabe unterbrochen");
      stop(Interrupted);
      return true;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
      // Real motion, releases and wheel turns are dropped so they cannot disturb the scripted
      // pointer; once a press has interrupted the run, later releases pass again.
      return false;
    default:
      return true;
  }
}

void GuiDemoRunner::observeCommand(const GuiEvent& event) {
  if (state != Running) return;
  std::string name;
  // A command without a source is recorded with an empty name.
  if (GuiObject* source = event.cmd.source) {
    name = source->name;
    // A menu names the item the command came from.
    if (const auto* menu = dynamic_cast<const GuiMenu*>(source)) {
      if (const GuiMenuItem* item = menu->itemById(event.cmd.source_id)) name = item->name;
    }
  }
  // commandSeen matches against this list, which each input step empties.
  seen.push_back(Seen{event.cmd.cmd_id, name});
}
