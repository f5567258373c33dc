// GuiWindow: rendering through per-child cache textures, resizing, tooltips.
//
// A child that wants a render cache is drawn once into a window-sized
// scratch target at its own position, copied into its cache texture, and
// from then on only the cache is copied until the child invalidates itself.
// The caches are not used on the software renderer (no gain there) and are
// bypassed for a few frames after a resize while the layout settles.
#include <SDL_ttf.h>

#include <algorithm>

#include "AppWindow.h"
#include "GuiDemoHooks.h"
#include "GuiEngine.h"
#include "GuiRetire.h"
#include "GuiRoles.h"
#include "GuiWindow.h"

namespace {
// Returns false for a null texture or a failed query; tw and th are then not set.
bool textureSize(SDL_Texture* texture, int& tw, int& th) {
  return texture && SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) == 0;
}
}  // namespace

void GuiWindow::render(SDL_Renderer* renderer) {
  if (!renderer) return;
  // The background is filled with blending off, so bgColor, alpha included, replaces what was
  // there; blending is switched back on for the children.
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, bgColor.r, bgColor.g, bgColor.b, bgColor.a);
  SDL_RenderFillRect(renderer, nullptr);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);

  // Renderer capabilities are read once per window. If the query fails, caching is assumed to
  // work.
  if (!cacheChecked) {
    cacheChecked = true;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
      cacheCapable = !(info.flags & SDL_RENDERER_SOFTWARE) && SDL_RenderTargetSupported(renderer);
    } else {
      cacheCapable = true;
    }
  }
  // Example: after resize sets the cooldown to 15, the next 15 renders draw children directly and
  // the 16th uses the caches again.
  bool useCache = cacheCapable && cacheCooldown <= 0;
  if (cacheCooldown > 0) --cacheCooldown;
  // Without a scratch target, no child is cached in this frame.
  if (useCache && !ensureScratchTexture(renderer)) useCache = false;

  for (size_t i = 0; i < children.size(); ++i) {
    GuiObject* child = children[i];
    if (!child) continue;
    if (useCache && child->wantsRenderCache()) {
      renderChildThroughCache(renderer, child);
    } else {
      child->render(renderer);
    }
  }
  // The tooltip and the demo overlay are drawn after every child, so they lie on top.
  renderTooltip(renderer);
  if (engine && engine->demoRunner) engine->demoRunner->drawOverlay(appWindow, renderer);
}

bool GuiWindow::ensureScratchTexture(SDL_Renderer* renderer) {
  int tw = 0, th = 0;
  // The scratch texture must match the window size. One of another size, or one whose size cannot
  // be read, is retired; a zero or negative window size leaves none, and false is returned.
  if (scratchTexture && (!textureSize(scratchTexture, tw, th) || tw != w || th != h)) {
    GuiRetireTexture(renderer, scratchTexture);
    scratchTexture = nullptr;
  }
  if (!scratchTexture && w > 0 && h > 0) {
    scratchTexture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
    // Blending is off on the scratch texture, so copying from it into a cache carries its pixels,
    // alpha included, unchanged.
    if (scratchTexture) SDL_SetTextureBlendMode(scratchTexture, SDL_BLENDMODE_NONE);
  }
  return scratchTexture != nullptr;
}

void GuiWindow::renderChildThroughCache(SDL_Renderer* renderer, GuiObject* child) {
  int tw = 0, th = 0;
  // A missing cache, or one whose size no longer matches the child, is replaced, and the child is
  // marked dirty so the new texture gets drawn into.
  if (!textureSize(child->cacheTexture, tw, th) || tw != child->w || th != child->h) {
    GuiRetireTexture(renderer, child->cacheTexture);
    child->cacheTexture = nullptr;
    if (child->w > 0 && child->h > 0) {
      child->cacheTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888,
                                              SDL_TEXTUREACCESS_TARGET, child->w, child->h);
      if (child->cacheTexture) SDL_SetTextureBlendMode(child->cacheTexture, SDL_BLENDMODE_BLEND);
    }
    child->dirty = true;
  }
  // The child is drawn at its own position in the window-sized scratch texture, so only a child
  // wholly inside the window can be cached; any other child is drawn directly every frame.
  const bool inside = child->x >= 0 && child->y >= 0 && child->x + child->w <= w &&
                      child->y + child->h <= h;
  if (!child->cacheTexture || !inside) {
    child->render(renderer);
    return;
  }
  const SDL_Rect area = child->rect();
  if (child->dirty) {
    // If the scratch texture cannot become the target, the child is drawn straight to the screen
    // and stays dirty, so the cache is tried again next frame.
    if (SDL_SetRenderTarget(renderer, scratchTexture) != 0) {
      child->render(renderer);
      return;
    }
    // Only the child's area is cleared to transparent, so pixels left by earlier renders do not
    // end up in this child's cache.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderFillRect(renderer, &area);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    child->render(renderer);
    // The child's area is copied from the scratch texture to the cache's origin, and then the
    // default target is restored.
    SDL_SetRenderTarget(renderer, child->cacheTexture);
    const SDL_Rect whole{0, 0, child->w, child->h};
    SDL_RenderCopy(renderer, scratchTexture, &area, &whole);
    SDL_SetRenderTarget(renderer, nullptr);
    child->dirty = false;
  }
  // Dirty or not, the cache is drawn at the child's rectangle every frame.
  SDL_RenderCopy(renderer, child->cacheTexture, nullptr, &area);
}

void GuiWindow::resize(SDL_Renderer* renderer, int newW, int newH) {
  const int oldW = w, oldH = h;
  w = newW;
  h = newH;
  for (size_t i = 0; i < children.size(); ++i) {
    GuiObject* child = children[i];
    if (!child) continue;
    // Each child is handled by the first role it matches: a menu bar only refreshes its layout, a
    // bottom-docked child keeps its bottom edge on the window's, and a stretchable panel keeps its
    // right and bottom margins.
    if (dynamic_cast<IMenuBar*>(child)) {
      child->refreshLayout();
    } else if (dynamic_cast<IBottomDocked*>(child)) {
      // Example: a window height of 600 and a child height of 30 put the child at y 570; relY is
      // updated so that move keeps it there.
      child->y = newH - child->h;
      child->relY = child->y - y;
      child->refreshLayout();
    } else if (auto* panel = dynamic_cast<IStretchable*>(child)) {
      const bool stretchW = panel->stretchesHorizontally();
      const bool stretchH = panel->stretchesVertically();
      if (!stretchW && !stretchH) continue;
      // Example: an old width of 800 with a panel at x 200 and width 500 gives a right margin of
      // 100; a new width of 1000 makes the panel 700 wide. Neither size drops below 1.
      const int rightMargin = oldW - (child->x + child->w);
      const int bottomMargin = oldH - (child->y + child->h);
      const int panelW = stretchW ? std::max(1, newW - child->x - rightMargin) : child->w;
      const int panelH = stretchH ? std::max(1, newH - child->y - bottomMargin) : child->h;
      if (panelW != child->w || panelH != child->h) child->resize(renderer, panelW, panelH);
    }
  }
  cacheCooldown = kResizeCacheCooldown;
}

// A frame is requested only when visibility flips, so the tooltip appears or disappears without
// waiting for other input.
void GuiWindow::updateTooltip(Uint32 now) {
  const bool wasVisible = tooltipVisible;
  updateTooltipState(now);
  if (wasVisible != tooltipVisible) GuiEngine::requestFrame();
}

void GuiWindow::updateTooltipState(Uint32 now) {
  // With nothing hovered, any popup open, or a drag in progress, the tooltip is hidden and its
  // timer restarts at now.
  if (!hover || !popups.empty() || activePopup || capture) {
    tooltipVisible = false;
    tooltipObject = nullptr;
    tooltipSince = now;
    return;
  }
  GuiObject* candidate = hover->tooltipTarget();
  // The hovered object names whose tooltip applies; a new target restarts the delay.
  if (candidate != tooltipObject) {
    tooltipObject = candidate;
    tooltipSince = now;
    tooltipVisible = false;
  }
  if (!candidate || candidate->tooltip.empty()) {
    tooltipVisible = false;
    return;
  }
  // Example: with tooltipSince 1000, the tooltip shows from now 1500 on; at now 1200 a frame is
  // requested for 1500.
  if (!tooltipVisible && now - tooltipSince >= kTooltipDelay) tooltipVisible = true;
  // A loop that sleeps between frames wakes when the tooltip is due.
  if (!tooltipVisible) GuiEngine::requestFrameAt(tooltipSince + kTooltipDelay);
}

void GuiWindow::renderTooltip(SDL_Renderer* renderer) {
  if (!tooltipVisible || !tooltipObject || tooltipObject->tooltip.empty() || !GuiDefaultFont) {
    return;
  }
  const char* text = tooltipObject->tooltip.c_str();
  int tw = 0, th = 0;
  if (TTF_SizeUTF8(GuiDefaultFont, text, &tw, &th) != 0) return;
  // The text is padded by 6 on each side horizontally and by 3 vertically, and the box sits 14
  // right of and 18 below the pointer. Example: in a 400-wide window, a 100-wide text gives a
  // 112-wide box; the pointer at x 350 would put it at 364, so it is pulled back to 288. A box
  // larger than the window is pinned at 0.
  const int boxW = tw + 12, boxH = th + 6;
  int bx = lastMouseX + 14;
  if (bx + boxW > w) bx = w - boxW;
  if (bx < 0) bx = 0;
  int by = lastMouseY + 18;
  if (by + boxH > h) by = h - boxH;
  if (by < 0) by = 0;
  const SDL_Rect box{bx, by, boxW, boxH};
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, 255, 255, 225, 255);
  SDL_RenderFillRect(renderer, &box);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderDrawRect(renderer, &box);
  // The text is drawn only when the cached text texture could be updated.
  if (tooltipText.update(renderer, GuiDefaultFont, tooltipObject->tooltip, SDL_Color{0, 0, 0, 255})) {
    tooltipText.draw(renderer, bx + 6, by + 3);
  }
}
