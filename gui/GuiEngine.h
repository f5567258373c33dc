// GuiEngine: the toolkit's process-wide state and the main loop.
//
// The engine initialises SDL, SDL2_ttf, SDL2_image and FreeType, opens the
// default font, keeps the registry of application windows, runs the paced
// main loop (at most targetFps iterations a second, one event each), creates
// and destroys windows and dialogs, tracks the modal dialog and switches
// desktop fullscreen. The application derives from it and supplies onFrame
// and onEvent; its onEvent hands raw events on to the window's root.
//
// Sources: GuiEngine.cpp (construction, fonts, globals, options),
// GuiEngineWindows.cpp (windows, dialogs, modal state, fullscreen),
// GuiEngineLoop.cpp (event source, routing, main loop).
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <deque>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "AppWindow.h"
#include "GuiEvent.h"
#include "GuiObject.h"
#include "GuiRetire.h"
#include "GuiWindow.h"

class GuiDemoHooks;

// Process-wide toolkit state.
extern std::vector<AppWindow*> GuiGlobalWindowList;  // creation order, not owning
extern AppWindow* MainAppWindow;                     // set by the application
extern TTF_Font* GuiDefaultFont;                     // 14 px
extern FT_Library ft;
extern FT_Face GuiDefaultFace;                       // 14 px, Unicode charmap
extern const unsigned char* GuiDefaultFontMemory;
extern size_t GuiDefaultFontMemorySize;

// Registers an in-memory TrueType font for the engine; call before the
// engine is constructed. The memory is not copied.
void GuiSetDefaultFontMemory(const unsigned char* data, size_t size);
// Opens the in-memory font, or data/fonts/Vera.ttf without one; null on
// failure.
TTF_Font* GuiOpenFontAtSize(int px);
// Centres a w x h rectangle over `parent`, kept inside `bounds` when those
// have a positive size (a rectangle larger than the bounds aligns to their
// left or top edge).
void GuiCenterOver(const SDL_Rect& parent, const SDL_Rect& bounds, int w, int h, int& x, int& y);
AppWindow* GuiFindWindowById(Uint32 id);
// Widgets with per-renderer resources (the combo box's arrow) register a
// release function; the engine calls it for a renderer about to go.
void GuiAddRendererReleaseHook(void (*release)(SDL_Renderer*));

class GuiEngine {
 public:
  // Thrown by the constructor when SDL2_ttf cannot be initialised.
  struct Error {
    int code = 0;
  };

  GuiEngine();
  virtual ~GuiEngine();
  GuiEngine(const GuiEngine&) = delete;
  GuiEngine& operator=(const GuiEngine&) = delete;

  virtual void onFrame(AppWindow* window) = 0;
  virtual void onEvent(AppWindow* window, GuiEvent& event) = 0;
  virtual void run();

  bool quitRequested = false;
  bool quitNow = false;
  bool keyboardFocus = false;
  Uint32 activeWindowId = 0;
  IEditable* savedEditable = nullptr;
  std::unordered_map<Uint32, AppWindow*> windows;  // owning
  std::vector<Uint32> destroyRequests;
  std::deque<SDL_Event> injectedEvents;  // served before SDL's queue
  GuiDemoHooks* demoRunner = nullptr;    // not owned
  GuiWindow* modalWindow = nullptr;
  IEditable* activeEditable = nullptr;
  int targetFps = 60;
  // False: every loop iteration draws a frame. True: only iterations with
  // something to show draw one (an event, a frame request, a due timer, a
  // running demo script); between them the loop sleeps in
  // SDL_WaitEventTimeout, so a window at rest costs no processor time.
  bool frameOnDemand = false;
  int startWidth = 0, startHeight = 0;
  bool startFullscreen = false;
  bool startSizeApplied = false;
  SDL_Keycode fullscreenKey = SDLK_F11;

  static bool sFrameRequested;
  static bool sFrameRequestedNext;
  // The earliest time (SDL ticks) a widget's timer asked a frame for.
  static bool sTimerArmed;
  static Uint32 sTimerTick;

  static AppWindow* createAppWindow(GuiEngine* engine, const std::string& title, int x, int y,
                                    int w, int h, Uint32 flags, SDL_Color bg);
  static AppWindow* createBareAppWindow(GuiEngine* engine, const std::string& title, int x, int y,
                                        int w, int h, Uint32 flags);
  // Completes a window made by createBareAppWindow whose root is set. On
  // failure everything of the window, root included, is released.
  static bool finishAppWindow(AppWindow* window, const std::string& title, int w, int h);
  // Releases a window that never got registered (a failed setup).
  static void releaseUnregisteredWindow(AppWindow* window);
  // Creates a dialog window whose root is a T built with (window, -1, 0, 0,
  // w, h, grey, extra...), centred over the main window when x or y asks
  // for a centred position, and modal for the main window.
  template <typename T, typename... Args>
  static AppWindow* createAppDialogAs(GuiEngine* engine, const std::string& title, int x, int y,
                                      int w, int h, Args&&... extra);
  // The same with caller-chosen flags and colour and a plain GuiDialog root.
  static AppWindow* createAppDialog(GuiEngine* engine, const std::string& title, int x, int y,
                                    int w, int h, Uint32 flags, SDL_Color bg);
  void resolveDialogPosition(int& x, int& y, int w, int h) const;
  void attachDialog(AppWindow* window) const;

  void openModal(GuiWindow* root);

  // The modal rules. While a modal window (a dialog) is open, every other
  // window only draws: what the user does there is dropped, and the
  // commands of its controls never reach the application (see
  // GuiWindow::dispatchCommand). The modal window's own commands are its
  // business: a dialog's OK button accepts it, its Cancel button cancels
  // it, any other command goes to its onCommand.
  //
  // Events through which the user acts on a window (keys, typed text, the
  // mouse), as opposed to the window system telling it about its size,
  // exposure or focus.
  static bool isUserInput(const SDL_Event& raw);
  // True for user input meant for another window than the open modal one.
  bool inputBlockedByModal(const AppWindow* window, const GuiEvent& event) const;
  // Applies the modal rules to an event that reached onEvent: true when
  // they took it (a command of the modal window handed to its dialog, or
  // user input of another window dropped), and the application does
  // nothing more with it. GUI_CMD_MODAL_CLOSED is never taken: the dialog
  // is no longer modal when it raises it.
  bool applyModalRules(AppWindow* window, GuiEvent& event);

  void requestDestroy(Uint32 id);
  void processDestroyRequests();
  bool destroyWindow(Uint32 id);
  void shutdown();
  AppWindow* activeAppWindow() const;

  static void requestFrame();
  static void finishFrame();
  bool frameNeeded() const;
  // Asks for a frame at SDL tick `tick` (a timer: tooltip delay, button
  // auto-repeat, caret blink, an application's pace). Timers are armed
  // again by every frame that still needs them: a frame forgets those
  // armed before it. With frameOnDemand the loop sleeps until the earliest
  // one or an event. From another thread, push an SDL event instead.
  static void requestFrameAt(Uint32 tick);
  // Milliseconds from `now` to the earliest timer (0 when it is due), or
  // -1 without one.
  static int timeToTimer(Uint32 now);

  // The next event: one injected by the demo runner, else SDL's next one,
  // with mouse motion and wheel turns that queue up behind it folded in
  // (the last position; the wheel's turns summed).
  bool pollEvent(SDL_Event& event);
  // Routes one event to the window it belongs to (one main-loop step).
  void routeEvent(SDL_Event& event);
  void toggleFullscreen();
  bool handleFullscreenKey(const SDL_Event& event);
  void resizeAppWindow(AppWindow* window, int w, int h);
  void applyStartWindowSize();

  bool takeCommandLineOptions(int& argc, char** argv);
  static bool parseWindowSize(const std::string& text, int& w, int& h, bool& fullscreen);

 private:
  // A close button: quits, or cancels the dialog it belongs to.
  void handleCloseRequest(Uint32 id);
  void deliverQuitNotifications();
  void framePass();
  // Sleeps until an event arrives or the earliest timer is due.
  void waitForWork();
  // Ids of the windows present when a pass over them starts (reused, so an
  // idle frame allocates nothing).
  std::vector<Uint32> mPassIds;
};

template <typename T, typename... Args>
AppWindow* GuiEngine::createAppDialogAs(GuiEngine* engine, const std::string& title, int x, int y,
                                        int w, int h, Args&&... extra) {
  if (engine) engine->resolveDialogPosition(x, y, w, h);
  AppWindow* window = createBareAppWindow(engine, title, x, y, w, h, SDL_WINDOW_SHOWN);
  try {
    window->main_window =
        new T(window, -1, 0, 0, w, h, SDL_Color{200, 200, 200, 255}, std::forward<Args>(extra)...);
  } catch (...) {
    releaseUnregisteredWindow(window);
    throw;
  }
  if (!finishAppWindow(window, title, w, h)) return nullptr;
  if (engine) engine->attachDialog(window);
  return window;
}
