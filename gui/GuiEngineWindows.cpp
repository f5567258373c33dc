// GuiEngine: application windows and dialogs, modal state, fullscreen.
#include <cairo.h>

#include <algorithm>
#include <cstdlib>

#include "GuiDemoHooks.h"
#include "GuiDialog.h"
#include "GuiEngine.h"

namespace {
// A function-local static, so the list exists on first use whatever the static initialisation
// order. Hooks are never removed, and a duplicate registration runs twice.
std::vector<void (*)(SDL_Renderer*)>& rendererReleaseHooks() {
  static std::vector<void (*)(SDL_Renderer*)> hooks;
  return hooks;
}

// SDL_WINDOWPOS_CENTERED_DISPLAY(n) for any display n.
bool isCenteredPosition(int v) {
  // The unsigned range test matches the centred constants for every display index; ordinary
  // coordinates, including negative ones, fall outside it.
  const unsigned u = unsigned(v);
  return u >= 0x2FFF0000u && u <= 0x2FFFFFFFu;
}

// (Re)creates the window-sized cairo drawing surface, cleared.
void allocateDrawingSurface(AppWindow* app, int w, int h) {
  // Four bytes per pixel with a stride of w*4 fit CAIRO_FORMAT_ARGB32; an 800x600 window takes
  // 1,920,000 zeroed bytes, so the surface starts transparent.
  app->pixels = static_cast<unsigned char*>(std::calloc(size_t(w) * size_t(h) * 4, 1));
  app->csurface = cairo_image_surface_create_for_data(app->pixels, CAIRO_FORMAT_ARGB32, w, h, w * 4);
  app->cr = cairo_create(app->csurface);
}

// The context goes before its surface, and the surface before the pixel memory it draws into. The
// pointers are nulled, so a second call does nothing.
void releaseDrawingSurface(AppWindow* app) {
  if (app->cr) cairo_destroy(app->cr);
  if (app->csurface) cairo_surface_destroy(app->csurface);
  std::free(app->pixels);
  app->cr = nullptr;
  app->csurface = nullptr;
  app->pixels = nullptr;
}

// Releases the SDL and cairo parts of a window whose root is already gone.
void releaseWindowResources(AppWindow* app) {
  // The textures are retired and the release hooks run while the renderer still exists, since both
  // need it.
  if (app->renderer) {
    // Retired textures go before their renderer does.
    OnRendererDestroyed(app->renderer);
    for (auto release : rendererReleaseHooks()) release(app->renderer);
  }
  if (app->texture) SDL_DestroyTexture(app->texture);
  app->texture = nullptr;
  if (app->sdl_surface) SDL_FreeSurface(app->sdl_surface);
  app->sdl_surface = nullptr;
  releaseDrawingSurface(app);
  // Clears the back-pointer stored by createBareAppWindow before the window is destroyed.
  if (app->window) SDL_SetWindowData(app->window, "AppWindow", nullptr);
  // The renderer is destroyed before the window it draws into.
  if (app->renderer) SDL_DestroyRenderer(app->renderer);
  app->renderer = nullptr;
  if (app->window) SDL_DestroyWindow(app->window);
  app->window = nullptr;
}

// True when the editable is the root itself or a widget whose window is that root. Editables that
// are not GuiObjects never match.
bool ownedBy(IEditable* editable, const GuiWindow* root) {
  auto* object = dynamic_cast<GuiObject*>(editable);
  return object && (object == root || object->window == root);
}
}  // namespace

// Null functions are ignored.
void GuiAddRendererReleaseHook(void (*release)(SDL_Renderer*)) {
  if (release) rendererReleaseHooks().push_back(release);
}

// Makes only the SDL window and renderer. The caller sets main_window and then calls
// finishAppWindow, or releaseUnregisteredWindow if that fails. If window or renderer creation
// fails, what was made is freed and runtime_error is thrown with SDL's message.
AppWindow* GuiEngine::createBareAppWindow(GuiEngine* engine, const std::string& title, int x,
                                          int y, int w, int h, Uint32 flags) {
  requestFrame();
  auto* app = new AppWindow;
  app->window = SDL_CreateWindow(title.c_str(), x, y, w, h, flags);
  if (!app->window) {
    const std::string error = SDL_GetError();
    delete app;
    throw std::runtime_error(error);
  }
  const Uint32 rendererFlags = SDL_RENDERER_ACCELERATED;
  app->renderer = SDL_CreateRenderer(app->window, -1, rendererFlags);
  if (!app->renderer && rendererFlags != SDL_RENDERER_SOFTWARE) {
    // No accelerated driver (no GPU, no GL): the software renderer still
    // shows every widget, only without render caches.
    app->renderer = SDL_CreateRenderer(app->window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!app->renderer) {
    const std::string error = SDL_GetError();
    SDL_DestroyWindow(app->window);
    delete app;
    throw std::runtime_error(error);
  }
  SDL_SetWindowData(app->window, "AppWindow", app);
  // With the logical size equal to the window size, renderer coordinates match widget pixels one
  // to one.
  SDL_RenderSetLogicalSize(app->renderer, w, h);
  app->gui_engine = engine;
  app->w = w;
  app->h = h;
  return app;
}

void GuiEngine::releaseUnregisteredWindow(AppWindow* app) {
  if (!app) return;
  // The root is deleted while the renderer lives, the same order destroyWindow keeps.
  delete app->main_window;
  app->main_window = nullptr;
  releaseWindowResources(app);
  delete app;
}

bool GuiEngine::finishAppWindow(AppWindow* app, const std::string& title, int w, int h) {
  if (!app) return false;
  // Negative sizes are clamped to 0.
  allocateDrawingSurface(app, std::max(w, 0), std::max(h, 0));
  app->id = SDL_GetWindowID(app->window);
  // With no id the window cannot be registered, so it is released and the create functions return
  // null.
  if (app->id == 0) {
    releaseUnregisteredWindow(app);
    return false;
  }
  GuiEngine* engine = app->gui_engine;
  // Without an engine the window is not entered in windows, so destroyWindow can never find it.
  if (engine) engine->windows.emplace(app->id, app);
  app->title = title;
  // The scale-quality hint applies to textures created after it; integer scaling keeps logical
  // pixels whole.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_RenderSetIntegerScale(app->renderer, SDL_TRUE);
  SDL_SetRenderDrawBlendMode(app->renderer, SDL_BLENDMODE_BLEND);
  SDL_RaiseWindow(app->window);
  // Clears the cairo surface once with CLEAR, then restores OVER for normal widget drawing.
  cairo_set_operator(app->cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(app->cr);
  cairo_set_operator(app->cr, CAIRO_OPERATOR_OVER);
  // Appended last, once the id is known, so passes over the list only see complete windows.
  GuiGlobalWindowList.push_back(app);
  // The first finished window becomes active when none is.
  if (engine && engine->activeWindowId == 0) engine->activeWindowId = app->id;
  return true;
}

AppWindow* GuiEngine::createAppWindow(GuiEngine* engine, const std::string& title, int x, int y,
                                      int w, int h, Uint32 flags, SDL_Color bg) {
  AppWindow* app = createBareAppWindow(engine, title, x, y, w, h, flags);
  app->main_window = new GuiWindow(app, -1, 0, 0, w, h, bg);
  if (!finishAppWindow(app, title, w, h)) return nullptr;
  return app;
}

AppWindow* GuiEngine::createAppDialog(GuiEngine* engine, const std::string& title, int x, int y,
                                      int w, int h, Uint32 flags, SDL_Color bg) {
  // A centred position is replaced by one over the main window before SDL creates the dialog.
  if (engine) engine->resolveDialogPosition(x, y, w, h);
  AppWindow* app = createBareAppWindow(engine, title, x, y, w, h, flags);
  app->main_window = new GuiDialog(app, -1, 0, 0, w, h, bg);
  if (!finishAppWindow(app, title, w, h)) return nullptr;
  if (engine) engine->attachDialog(app);
  return app;
}

// Example: main window at (100,100), 800x600, dialog 200x200, usable bounds {0,0,1920,1080}: a
// centred x becomes 400 and a centred y 300. Explicit coordinates stay, and without a main window
// everything goes to SDL unchanged.
void GuiEngine::resolveDialogPosition(int& x, int& y, int w, int h) const {
  if (!MainAppWindow || !MainAppWindow->window) return;
  SDL_Window* main = MainAppWindow->window;
  SDL_Rect parent{0, 0, 0, 0};
  SDL_GetWindowPosition(main, &parent.x, &parent.y);
  SDL_GetWindowSize(main, &parent.w, &parent.h);
  SDL_Rect bounds{0, 0, 0, 0};
  const int display = SDL_GetWindowDisplayIndex(main);
  // An unknown display or missing bounds leaves a zero rectangle, which GuiCenterOver treats as no
  // clamping.
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &bounds) != 0) bounds = SDL_Rect{0, 0, 0, 0};
  int cx = 0, cy = 0;
  GuiCenterOver(parent, bounds, w, h, cx, cy);
  if (isCenteredPosition(x)) x = cx;
  if (isCenteredPosition(y)) y = cy;
}

void GuiEngine::attachDialog(AppWindow* app) const {
  // Does nothing for the main window itself or when either SDL window is missing.
  if (!app || !app->window || !MainAppWindow || MainAppWindow == app || !MainAppWindow->window) {
    return;
  }
  SDL_SetWindowModalFor(app->window, MainAppWindow->window);
}

void GuiEngine::openModal(GuiWindow* root) {
  requestFrame();
  // destroyWindow restores this editable when the modal root is destroyed.
  savedEditable = activeEditable;
  activeEditable = nullptr;
  modalWindow = root;
  // A button held in another window must not stay pressed behind the dialog.
  std::vector<GuiWindow*> others;
  // The roots are collected first, so the windows map is not being iterated while
  // cancelMouseCapture runs.
  for (auto& entry : windows) {
    GuiWindow* other = entry.second->main_window;
    if (other && other != root) others.push_back(other);
  }
  for (GuiWindow* other : others) other->cancelMouseCapture();
}

bool GuiEngine::isUserInput(const SDL_Event& raw) {
  switch (raw.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTEDITING:
    case SDL_TEXTEDITING_EXT:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
      return true;
    default:
      return false;
  }
}

// Example: with a dialog open, a key press in the main window is blocked, while its window events
// and any input to the dialog pass. A null window counts as another window.
bool GuiEngine::inputBlockedByModal(const AppWindow* window, const GuiEvent& event) const {
  if (!modalWindow || !event.raw || !isUserInput(*event.raw)) return false;
  return !window || window->main_window != modalWindow;
}

bool GuiEngine::applyModalRules(AppWindow* window, GuiEvent& event) {
  if (event.type == GE_Command) {
    if (!modalWindow || !window || window->main_window != modalWindow) return false;
    auto* dialog = dynamic_cast<GuiDialog*>(modalWindow);
    // A modal root that is not a GuiDialog still has its commands taken, with no handler called.
    if (!dialog) return true;
    const bool button = event.cmd.cmd_id == GUI_CMD_BUTTON;
    if (button && event.cmd.source_id == GUI_ID_MODAL_OK) {
      dialog->onAccept();
    } else if (button && event.cmd.source_id == GUI_ID_MODAL_CANCEL) {
      dialog->onCancel();
    } else {
      dialog->onCommand(event);
    }
    return true;
  }
  return inputBlockedByModal(window, event);
}

void GuiEngine::requestDestroy(Uint32 id) { destroyRequests.push_back(id); }

void GuiEngine::processDestroyRequests() {
  std::vector<Uint32> pending;
  // Requests made while these are destroyed land in the emptied member and wait for the next call.
  // Unknown or repeated ids are ignored by destroyWindow.
  pending.swap(destroyRequests);
  for (Uint32 id : pending) destroyWindow(id);
}

// Returns false for an unknown id, so destroying a window twice does nothing.
bool GuiEngine::destroyWindow(Uint32 id) {
  const auto found = windows.find(id);
  if (found == windows.end()) return false;
  AppWindow* app = found->second;
  requestFrame();

  // The active id moves to another registered window (first in hash-map order, not creation
  // order). If none is left, it moves to SDL's keyboard-focus window unless that is the one going;
  // otherwise it becomes 0.
  if (activeWindowId == id) {
    Uint32 next = 0;
    for (const auto& entry : windows) {
      if (entry.first != id) {
        next = entry.first;
        break;
      }
    }
    if (next == 0) {
      SDL_Window* focusWindow = SDL_GetKeyboardFocus();
      const Uint32 focusId = focusWindow ? SDL_GetWindowID(focusWindow) : 0;
      if (focusId != id) next = focusId;
    }
    activeWindowId = next;
  }
  // The window leaves the global list and MainAppWindow before deletion, so no later pass can
  // reach it.
  GuiGlobalWindowList.erase(std::remove(GuiGlobalWindowList.begin(), GuiGlobalWindowList.end(), app),
                            GuiGlobalWindowList.end());
  if (MainAppWindow == app) MainAppWindow = nullptr;

  GuiWindow* root = app->main_window;
  // Destroying the modal root ends the modal state and restores the editable that openModal saved.
  if (root && root == modalWindow) {
    activeEditable = savedEditable;
    savedEditable = nullptr;
    modalWindow = nullptr;
  }
  // Any focus pointer still into this window's widgets is dropped before they are deleted.
  if (ownedBy(activeEditable, root)) activeEditable = nullptr;
  if (ownedBy(savedEditable, root)) savedEditable = nullptr;

  // Order matters: the widgets retire their textures while the renderer
  // lives, then the bins are emptied, then the renderer goes.
  app->main_window = nullptr;
  delete root;
  releaseWindowResources(app);
  windows.erase(id);
  delete app;
  return true;
}

// Only raises the flag; run then sends every window a close notification and leaves its loop.
void GuiEngine::shutdown() { quitRequested = true; }

AppWindow* GuiEngine::activeAppWindow() const {
  const auto found = windows.find(activeWindowId);
  return found == windows.end() ? nullptr : found->second;
}

void GuiEngine::toggleFullscreen() {
  if (!MainAppWindow || !MainAppWindow->window) return;
  SDL_Window* window = MainAppWindow->window;
  const Uint32 fullscreenFlags = SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP;
  // Either fullscreen mode switches back to windowed, and windowed switches to desktop fullscreen;
  // a failure is only logged.
  const Uint32 target = (SDL_GetWindowFlags(window) & fullscreenFlags) ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (SDL_SetWindowFullscreen(window, target) != 0) {
    SDL_Log("Fenstermodus konnte nicht gewechselt werden: %s", SDL_GetError());
  }
}

bool GuiEngine::handleFullscreenKey(const SDL_Event& event) {
  // Only an unmodified press of fullscreenKey in the main window, with no modal dialog and no demo
  // runner, is taken. A fullscreenKey of 0 turns this off, and key repeats are taken without
  // toggling again.
  if (event.type != SDL_KEYDOWN || fullscreenKey == 0 || event.key.keysym.sym != fullscreenKey) {
    return false;
  }
  if (event.key.keysym.mod & (KMOD_SHIFT | KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return false;
  if (!MainAppWindow || !MainAppWindow->window || event.key.windowID != MainAppWindow->id) {
    return false;
  }
  if (modalWindow || demoRunner) return false;
  if (!event.key.repeat) toggleFullscreen();
  return true;
}

void GuiEngine::resizeAppWindow(AppWindow* app, int w, int h) {
  requestFrame();
  // A frame is requested even when nothing changes; non-positive or unchanged sizes keep the
  // current surface.
  if (!app || w <= 0 || h <= 0 || (w == app->w && h == app->h)) return;
  // The new surface starts cleared, so the previous drawing is lost until the next frame.
  releaseDrawingSurface(app);
  allocateDrawingSurface(app, w, h);
  app->w = w;
  app->h = h;
  if (app->renderer) SDL_RenderSetLogicalSize(app->renderer, w, h);
}

void GuiEngine::applyStartWindowSize() {
  if (startSizeApplied || !MainAppWindow || !MainAppWindow->window) return;
  // Marked applied before trying, so a failed attempt is not repeated.
  startSizeApplied = true;
  SDL_Window* window = MainAppWindow->window;
  if (startFullscreen) {
    if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      SDL_Log("Desktop-Vollbild fehlgeschlagen: %s", SDL_GetError());
    }
  } else if (startWidth >= 1 && startHeight >= 1) {
    SDL_SetWindowSize(window, startWidth, startHeight);
    // Falls back to display 0 when the window's display is unknown.
    int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0) display = 0;
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  } else {
    return;
  }
  // Reads back the size the window system actually gave, then fits the drawing surface and the
  // root to it.
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  resizeAppWindow(MainAppWindow, w, h);
  if (MainAppWindow->main_window) MainAppWindow->main_window->resize(MainAppWindow->renderer, w, h);
}
