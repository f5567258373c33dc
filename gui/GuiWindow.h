// GuiWindow: the root object of an application window.
//
// It owns a flat list of child widgets and does everything that concerns
// more than one of them: routes SDL events to popups and to the captured,
// focused or hovered child, keeps a stack of popups, shows tooltips after a
// delay, forwards commands to the engine, deletes children only between
// events, and renders children directly or from per-child cache textures.
//
// Sources: GuiWindow.cpp (children, focus, popups, destroy queue, lookups),
// GuiWindowRouting.cpp (handleEvent, commands, capture),
// GuiWindowRender.cpp (render caches, resize, tooltips).
#pragma once

#include <vector>

#include "GuiObject.h"
#include "GuiTextTexture.h"

struct AppWindow;
class GuiEngine;
class IMenuBar;

struct HitInfo {
  GuiObject* child = nullptr;
  int localX = 0, localY = 0;  // the point relative to the child's corner
};

struct GuiLocation {
  SDL_Rect rect{0, 0, 0, 0};        // visible rectangle, absolute in the window
  SDL_Rect screenRect{0, 0, 0, 0};  // the same on the screen
  struct {
    int x = 0, y = 0;
  } center;
};

class GuiWindow : public GuiObject {
 public:
  // Tooltips appear after the pointer rests this long over an object.
  static constexpr Uint32 kTooltipDelay = 500;
  // Renders after a resize that bypass the render caches.
  static constexpr int kResizeCacheCooldown = 15;

  GuiWindow(AppWindow* appWindow, int id, int x, int y, int w, int h, SDL_Color bg);
  ~GuiWindow() override;

  std::vector<GuiObject*> children;      // owned, in z-order (last drawn last, hit first)
  std::vector<GuiObject*> destroyQueue;  // waiting for deletion; no duplicates
  AppWindow* appWindow;
  GuiObject* focus = nullptr;
  GuiObject* capture = nullptr;
  GuiObject* hover = nullptr;
  std::vector<GuiObject*> popups;  // bottom first
  GuiObject* activePopup = nullptr;
  GuiObject* popupOwner = nullptr;
  GuiEngine* engine;
  SDL_Texture* scratchTexture = nullptr;
  bool cacheChecked = false;
  bool cacheCapable = true;
  int cacheCooldown = 0;
  GuiObject* tooltipObject = nullptr;
  Uint32 tooltipSince = 0;
  bool tooltipVisible = false;
  GuiTextTexture tooltipText;  // the shown tooltip, drawn once per change
  int lastMouseX = 0, lastMouseY = 0;

  GuiObject* addChild(GuiObject* child);
  template <typename T>
  T* addChild(T* child) {
    addChild(static_cast<GuiObject*>(child));
    return child;
  }

  void setFocus(GuiObject* obj);

  void openPopup(GuiObject* popup);
  GuiObject* closeTopPopup(bool unused = false);
  void closeAllPopups(bool resetMenuBar);
  void closePopupsAfter(GuiObject* popup);
  void closePopup(bool unused = false);
  bool pointInAnyPopup(int px, int py) const;
  GuiObject* topmostPopupAt(int px, int py) const;
  IMenuBar* findMenuBar() const;

  void enqueueDestroy(GuiObject* obj);
  void processDestroyQueue();

  void dispatchCommand(int cmd_id, int source_id, long param, GuiObject* source);
  void cancelMouseCapture();

  bool hitTestLocal(int px, int py, HitInfo& out) const;
  GuiObject* objectAt(int px, int py) override;
  GuiObject* findByName(const std::string& name) override;
  bool findPart(const std::string& part, GuiObject*& object, SDL_Rect& out) override;

  bool locate(const GuiObject* obj, const SDL_Rect& r, GuiLocation& out);
  bool locate(const GuiObject* obj, GuiLocation& out);

  void move(int newX, int newY);

  void update(Uint32 now) override;
  void render(SDL_Renderer* renderer) override;
  void resize(SDL_Renderer* renderer, int newW, int newH) override;
  void handleEvent(GuiEvent& event) override;
  const char* className() const override { return "GuiWindow"; }

  void updateTooltip(Uint32 now);

 protected:
  void deliver(GuiObject* target, GuiEvent& event);
  void translate(const GuiObject* target, GuiEvent& event) const;
  void routeMotion(GuiEvent& event, const SDL_MouseMotionEvent& motion);
  void routeButtonDown(GuiEvent& event, const SDL_MouseButtonEvent& button);
  void routeButtonUp(GuiEvent& event);
  void routeWindowEvent(GuiEvent& event, const SDL_WindowEvent& windowEvent);
  void routeWheel(GuiEvent& event, const SDL_MouseWheelEvent& wheel);
  void hoverOver(GuiObject* child, int localX, int localY);
  void updateTooltipState(Uint32 now);
  void renderTooltip(SDL_Renderer* renderer);
  bool ensureScratchTexture(SDL_Renderer* renderer);
  void renderChildThroughCache(SDL_Renderer* renderer, GuiObject* child);
};
