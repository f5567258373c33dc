// GuiDemoRunner: plays a script of pointer and keyboard scenes into the
// program's own windows.
//
// A script is a text of one command a line ("move_to ok", "click",
// "type \"Hello\"", "expect name Hello", "# comment"). The runner moves a
// drawn cursor smoothly over the window, clicks, turns the wheel, presses
// keys and types by queueing ordinary SDL events in the engine's
// injectedEvents, waits for windows, commands and widget values, and
// checks widget values through the value protocol of GuiObject. While it
// runs it hides the system cursor, draws its own with a click flash and
// scene titles, drops real pointer motion and stops on a real key or
// button press. It can log a trace line per step, write scene times to a
// file, hold back its start while a gate file exists and publish the X11
// id of the main window (environment variables GUI_DEMO_TRACE,
// GUI_DEMO_SCENES, GUI_DEMO_START_GATE, GUI_DEMO_WINDOW_ID_FILE).
//
// An application attaches a runner by loading a script and storing it in
// GuiEngine::demoRunner; the engine does not own it. Before deleting the
// runner while the engine lives on, set demoRunner back to null.
//
// Sources: GuiDemoScript.cpp (loading and parsing), GuiDemoPlayback.cpp
// (script clock, steps, injected input, real input), GuiDemoChecks.cpp
// (value targets, waits, checks, failures), GuiDemoOverlay.cpp (cursor,
// click flash, scene title), GuiDemoFiles.cpp (environment, trace, scene
// file, window id file).
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>
#include <vector>

#include "GuiDemoHooks.h"
#include "GuiTextTexture.h"
#include "GuiWindow.h"

class GuiEngine;
class GuiObject;
struct AppWindow;

class GuiDemoRunner : public GuiDemoHooks {
 public:
  enum State { Idle = 0, Running = 1, Finished = 2, Failed = 3, Interrupted = 4 };

  // Step kinds, the indices of COMMANDS.
  enum Kind {
    kScene = 0,
    kWait,
    kWindow,
    kMove,
    kMoveTo,
    kMouseSpeed,
    kClick,
    kMouseDown,
    kMouseUp,
    kWheel,
    kKey,
    kType,
    kWaitWindow,
    kWaitWindowClosed,
    kWaitCommand,
    kSet,
    kExpect,
    kWaitValue,
    kFinish,
  };

  struct Step {
    int kind = kScene;
    std::vector<std::string> args;  // the words after the command
    int line = 0;                   // 1-based script line
  };

  // A command observed since the last input step.
  struct Seen {
    int cmdId = 0;
    std::string sourceName;
  };

  struct Command {
    const char* name;
    int kind;
    int minArgs, maxArgs;
  };
  static const Command COMMANDS[];
  static const size_t kCommandCount;

  // Command names that wait_command accepts besides plain numbers.
  struct CommandName {
    const char* name;
    int id;
  };
  static const CommandName GUI_COMMANDS[];
  static const size_t kGuiCommandCount;

  // Longest text one "type" step may carry (an SDL text event holds 32
  // bytes with the terminating zero).
  static constexpr size_t kMaxTypeBytes = 31;
  // A wheel step count or coordinate beyond these is refused: no device
  // reports such values, and widgets multiply them by their line heights.
  static constexpr long kMaxWheelSteps = 1000;
  static constexpr long kMaxCoordinate = 1000000;
  static constexpr double kClickFlash = 0.35;  // seconds
  static constexpr double kClickHold = 0.12;   // seconds a click holds the button
  static constexpr double kMaxFrameStep = 0.05;
  static constexpr double kMinAutoMove = 0.5, kMaxAutoMove = 2.0;
  static constexpr Uint32 kTitleShown = 2500, kTitleFade = 300;  // ms

  explicit GuiDemoRunner(GuiEngine* engine);
  ~GuiDemoRunner() override;
  GuiDemoRunner(const GuiDemoRunner&) = delete;
  GuiDemoRunner& operator=(const GuiDemoRunner&) = delete;

  // Reads and parses a script file; false with `error` set when it cannot
  // be read or a line is wrong.
  bool load(const std::string& path);
  // Parses a whole script; the first wrong line stops it, leaves no steps
  // and sets `error` to "Zeile N: ...".
  bool loadFromString(const std::string& text);
  bool parseLine(const std::string& text, int line);
  // "ctrl+shift+a", "alt+F4", "ctrl++": key and left-hand modifiers.
  static bool parseKey(const std::string& spec, SDL_Keycode& key, Uint16& modifiers);

  // GuiDemoHooks
  bool isRunning() const override { return state == Running; }
  void update(Uint32 now) override;
  bool acceptRealEvent(const SDL_Event& event) override;
  void observeCommand(const GuiEvent& event) override;
  void drawOverlay(AppWindow* window, SDL_Renderer* renderer) override;
  void releaseFonts() override;

  void drawSceneTitle(AppWindow* window, SDL_Renderer* renderer);

  GuiEngine* engine;  // not owned
  std::vector<Step> steps;
  std::string error;
  State state = Idle;
  double speed = 1.0;         // divides wait, move and click durations
  double mouseSpeed = 500.0;  // pixels a second for moves without a duration
  unsigned stepIndex = 0;
  bool stepActive = false;
  bool traceEnabled = false;
  std::string scenesPath, startGatePath, windowIdPath;
  bool windowIdWritten = false;
  Uint32 startTick = 0, lastTick = 0;
  int frameCount = 0;
  double elapsed = 0;       // seconds in the current step
  double stepDuration = 0;  // its duration or time-out
  Uint32 windowId = 0;      // the window the script acts on
  float cursorX = 0, cursorY = 0;  // screen coordinates
  float moveFromX = 0, moveFromY = 0, moveToX = 0, moveToY = 0;
  Uint32 followedWindowId = 0;
  int windowX = 0, windowY = 0;
  int buttonsDown = 0;    // bit n-1 while scripted button n is held
  double clickFlash = 0;  // seconds left
  std::string sceneTitle;
  Uint32 sceneTitleTick = 0;
  TTF_Font* titleFont = nullptr;  // owned
  int titleFontSize = 0;
  GuiTextTexture titleText;  // the scene title in titleFont
  std::vector<Seen> seen;

 private:
  // Parsing helpers (GuiDemoScript.cpp).
  bool refuse(int line, const std::string& message);
  bool checkArguments(const Command& command, const std::vector<std::string>& args, int line);

  // Playback (GuiDemoPlayback.cpp).
  void start(Uint32 now);
  void startStep(const Step& step);
  void startMove(const Step& step);
  // True when the active step is done.
  bool stepDue(const Step& step);
  void advance();
  void stop(State newState);
  AppWindow* window() const;
  AppWindow* findWindow(const std::string& title) const;
  bool toWindow(int& wx, int& wy) const;
  void followWindow();
  void setCursor(float sx, float sy);
  void pushButton(int button, bool down);
  void pushKey(const std::string& spec);
  void inject(const SDL_Event& event);

  // Values, waits and failures (GuiDemoChecks.cpp).
  GuiObject* valueTarget(const std::string& spec, std::string& part);
  bool valueOf(const std::string& spec, std::string& out);
  void setValue(const std::string& spec, const std::string& value);
  void expectValue(const std::string& spec, const std::string& expected);
  bool commandSeen(const Step& step) const;
  void fail(const std::string& message);
  bool isPopup(const AppWindow* appWindow, const GuiObject* object) const;
  std::string whatIsHit(AppWindow* appWindow, const SDL_Rect& rect) const;
  std::string describe(AppWindow* appWindow, GuiObject* object) const;

  // Files and logs (GuiDemoFiles.cpp).
  void readEnvironment();
  void logScene(const std::string& title);
  void writeWindowId();
  void trace(const Step& step);
  void truncateScenes();
};
