// GuiObject: the base of every widget and of GuiWindow.
//
// An object is a rectangle with an owner window, an id, a background colour,
// an optional name and tooltip, and the virtual operations through which
// its window routes input, asks for rendering and finds objects by name or
// position. Objects are created with new and handed to a window with
// GuiWindow::addChild, which owns them from then on.
#pragma once

#include <string>

#include "GuiEvent.h"
#include "GuiTypes.h"

class GuiWindow;

// Marks a widget that accepts typed text. The engine keeps the focused
// one as its active editable.
class IEditable {
 public:
  virtual ~IEditable() = default;
};

class GuiObject {
 public:
  GuiObject(GuiObject* parent, int id, int x, int y, int w, int h, SDL_Color bgColor);
  virtual ~GuiObject();
  GuiObject(const GuiObject&) = delete;
  GuiObject& operator=(const GuiObject&) = delete;

  int x, y;        // absolute position in window pixels
  int relX, relY;  // position given at construction, relative to the parent
  int w, h;
  GuiObject* parent;
  GuiWindow* window = nullptr;  // owner; null until added
  int id;
  SDL_Color bgColor;
  bool focused = false;
  std::string tooltip;
  std::string name;
  SDL_Texture* cacheTexture = nullptr;  // render cache (owned)
  bool dirty = true;                    // the cached rendering is stale

  // The object whose tooltip shows while the pointer is over this one.
  virtual GuiObject* tooltipTarget();
  virtual GuiObject* findByName(const std::string& name);
  // Absolute rectangle of a named sub-part (menus override it).
  virtual bool partRect(const std::string& part, SDL_Rect& out) const;
  virtual bool findPart(const std::string& part, GuiObject*& object, SDL_Rect& out);
  // Value protocol used by scripts: the widget's state as text.
  virtual bool getValueText(std::string& out) const;
  virtual bool setValueText(const std::string& value);
  virtual bool getValueTextOf(const std::string& part, std::string& out) const;
  virtual bool setValueTextOf(const std::string& part, const std::string& value);
  // Hit tests take absolute window coordinates.
  virtual GuiObject* objectAt(int px, int py);
  virtual bool wantsMouseWheel() const;
  // Whether this object, holding the keyboard focus, acts on the key: the
  // application's own key table then leaves the key to it.
  virtual bool usesKey(const SDL_Keysym& key) const;
  virtual GuiObject* wheelTargetAt(int px, int py);
  virtual bool wantsRenderCache() const;
  virtual const char* className() const;
  virtual void update(Uint32 now);
  virtual void render(SDL_Renderer* renderer);
  virtual void resize(SDL_Renderer* renderer, int newW, int newH);
  virtual void handleEvent(GuiEvent& event) = 0;
  virtual void onMouseEnter(int localX, int localY);
  virtual void onMouseLeave();
  virtual void loseFocus();
  virtual void refreshLayout();

  // Marks the cached rendering stale and asks for a frame.
  void invalidate();
  // Gives up a texture this object drew with: it goes to the retire bin of
  // the window's renderer (a copy may still be queued in this frame), or is
  // destroyed at once outside a window. The pointer is cleared.
  void releaseTexture(SDL_Texture*& texture);
  // A blended texture made from `surface`, which is freed; its size goes to
  // width and height. Null (sizes untouched) without a surface or on failure.
  static SDL_Texture* textureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface,
                                         int& width, int& height);
  // Hands the object to its window's destroy queue; it is deleted between
  // events, never inside this call. No effect outside a window.
  void requestDestroy();
  void setTooltip(const std::string& text);
  SDL_Rect rect() const { return SDL_Rect{x, y, w, h}; }

  // "1"/"true" and "0"/"false", exactly; anything else fails.
  static bool parseValue(const std::string& text, bool& out);
  // A whole C-locale number; leading blanks are skipped, anything after
  // the number fails. `out` is written only on success.
  static bool parseValue(const std::string& text, double& out);
  // C-locale %.15g: 100 -> "100", 0.1 -> "0.1", 1e20 -> "1e+20".
  static std::string formatValue(double value);
};

// handleEvent is pure but has a body that overrides may call.
inline void GuiObject::handleEvent(GuiEvent&) {}
