// The map: reading an .osm file into the engine, and drawing it through a
// cached image three canvases wide and high, with its legend.
#include <cmath>
#include <exception>
#include <string>

#include "AppLocale.h"
#include "Geodesy.h"
#include "GuiLabel.h"
#include "MapRenderer.h"
#include "Track.h"
#include "TrelvanoEngine.h"
#include "WayPoint.h"

namespace {

std::string fileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string TrelvanoEngine::xmlAttribute(const std::string& line, const char* name) {
  return ::xmlAttribute(line, name);
}

double TrelvanoEngine::xmlNumber(const std::string& text) { return ::xmlNumber(text); }

void TrelvanoEngine::loadMap(const std::string& path) {
  // Another map replaces the one being downloaded.
  stopMapDownload();
  std::vector<OsmWay> ways;
  try {
    ways = readOsmMap(path);
  } catch (const OsmMapOpenError&) {
    setStatus(std::string(_("Could not open OSM map: ")) + path);
    return;
  } catch (const std::exception& error) {
    // The previous map stays in use.
    setStatus(std::string(_("Invalid OSM map: ")) + error.what());
    return;
  }
  // The cached map's workers read the ways: they stop before those go.
  mMapCacheTiles.stop();
  mMapWays = std::move(ways);
  mMapPath = path;
  ++mMapRevision;
  // Features: the kept ways and the areas made from relations.
  const std::string count = std::to_string(mMapWays.size());
  if (mMapInfo) {
    mMapInfo->text = fileNameOf(path) + "  |  " + count + " " + _("map features");
    mMapInfo->invalidate();
  }
  setStatus(fileNameOf(path) + "  |  " + count + " " + _("map features loaded"));
}

void TrelvanoEngine::destroyMapCache() {
  mMapCacheTiles.forget();
  if (mMapCache) cairo_surface_destroy(mMapCache);
  mMapCache = nullptr;
}

void TrelvanoEngine::keepMapPreview() {
  if (mMapRevision != mMapCacheRevision) {
    mMapPreview.clear();
    return;
  }
  const bool usable = mMapCacheTiles.workers() > 0 && mMapCache && mMapCacheTrack;
  if (!usable || (mMapAwaitingTiles && !mMapPreview.empty())) return;
  // Tiles still missing outside the view (a zoom soon after the last one)
  // are filled from the older preview, so that a quick series of zooms
  // keeps showing the map around the view.
  mMapCacheTiles.placeFinished();
  if (!mMapCacheTiles.complete() && !mMapPreview.empty()) {
    cairo_t* cr = cairo_create(mMapCache);
    cairo_translate(cr, mMapCacheWidth, mMapCacheHeight);  // canvas coordinates
    if (traceMissingTiles(cr, (1u << 9) - 1, 0, 0)) {
      cairo_clip(cr);
      mMapPreview.paint(cr, mMapCacheView, mMapCacheElevation);
    }
    cairo_destroy(cr);
    cairo_surface_flush(mMapCache);
  }
  // Taken over by the preview: the tiles no longer go into it.
  mMapCacheTiles.forget();
  mMapPreview.keep(mMapCache, mMapCacheView, mMapCacheElevation);
  mMapCache = nullptr;
}

bool TrelvanoEngine::traceMissingTiles(cairo_t* cr, unsigned tiles, double dx, double dy) {
  bool missing = false;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      if (!(tiles & (1u << (row * 3 + column))) || mMapCacheTiles.tileDrawn(column, row)) continue;
      missing = true;
      cairo_rectangle(cr, (column - 1) * mMapCacheWidth + dx, (row - 1) * mMapCacheHeight + dy,
                      mMapCacheWidth, mMapCacheHeight);
    }
  }
  return missing;
}

bool TrelvanoEngine::paintMapPreview(cairo_t* cr, Track* track, double dx, double dy) {
  cairo_save(cr);
  cairo_new_path(cr);
  const bool missing = traceMissingTiles(cr, mMapCacheTiles.visibleTiles(dx, dy), dx, dy);
  if (missing) {
    cairo_clip(cr);
    ViewParameters view = viewParameters(track);
    view.width = mMapCacheWidth;
    view.height = mMapCacheHeight;
    mMapPreview.paint(cr, view, geodesy::baseElevation(*track));
  }
  cairo_new_path(cr);
  cairo_restore(cr);
  return missing;
}

void TrelvanoEngine::drawCachedMap(cairo_t* cr, Track* track) {
  const int width = static_cast<int>(canvasWidth());
  const int height = static_cast<int>(canvasHeight());
  const bool stale = !mMapCache || track != mMapCacheTrack || width != mMapCacheWidth ||
                     height != mMapCacheHeight || mZoom != mMapCacheZoom ||
                     mAngleX != mMapCacheAngleX || mAngleY != mMapCacheAngleY ||
                     mAngleZ != mMapCacheAngleZ || mRotation != mMapCacheRotation ||
                     mMapRevision != mMapCacheRevision ||
                     std::fabs(mPanX - mMapCachePanX) > 0.8 * width ||
                     std::fabs(mPanY - mMapCachePanY) > 0.8 * height;
  if (stale) {
    keepMapPreview();
    destroyMapCache();
    mMapCache = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3 * width, 3 * height);
    cairo_t* cache = cairo_create(mMapCache);
    prepareMapCacheContext(cache, width, height);
    cairo_destroy(cache);
    // The geometry and the labels are drawn a tile at a time: what the
    // canvas shows below, the rest as it is panned into view or while
    // frames are idle (completeMapCache).
    if (track && track->getWayPointCount() > 0) {
      mMapCacheView = viewParameters(track);
      mMapCacheView.width = width;
      mMapCacheView.height = height;
      mMapCacheElevation = geodesy::baseElevation(*track);
      mMapCacheTiles.start(mMapCache, mMapWays, mMapCacheView, mMapCacheElevation, width,
                           height);
    }
    mMapCacheTrack = track;
    mMapCacheWidth = width;
    mMapCacheHeight = height;
    mMapCacheZoom = mZoom;
    mMapCacheAngleX = mAngleX;
    mMapCacheAngleY = mAngleY;
    mMapCacheAngleZ = mAngleZ;
    mMapCacheRotation = mRotation;
    mMapCacheRevision = mMapRevision;
    mMapCachePanX = mPanX;
    mMapCachePanY = mPanY;
  }
  const double dx = mPanX - mMapCachePanX, dy = mPanY - mMapCachePanY;
  mMapAwaitingTiles = false;
  if (mMapCacheTiles.workers() > 0 && !mMapPreview.empty() && track) {
    mMapCacheTiles.placeFinished();
    mMapAwaitingTiles = paintMapPreview(cr, track, dx, dy);
    if (mMapCacheTiles.complete()) mMapPreview.clear();
  } else {
    mMapCacheTiles.drawVisible(dx, dy);
  }
  cairo_set_source_surface(cr, mMapCache, -width + dx, -height + dy);
  cairo_paint(cr);
}

bool TrelvanoEngine::completeMapCache() {
  // A new map makes the image show ways that are gone: it is rebuilt
  // when it is painted next, not completed.
  if (!mMapCache || mMapRevision != mMapCacheRevision) mMapCacheTiles.forget();
  if (!mShowMapEnabled) return false;
  return mMapCacheTiles.drawNext();
}

void TrelvanoEngine::advanceMapCache() {
  if (mMapCacheTiles.workers() == 0) {
    if (completeMapCache() && !mMapCacheTiles.complete()) GuiEngine::requestFrame();
    return;
  }
  if (!mMapCache || mMapRevision != mMapCacheRevision) mMapCacheTiles.forget();
  // Tiles the canvas waits for are shown by another drawing of it (the
  // graph stays as it is).
  if (mMapCacheTiles.placeFinished() > 0 && mMapAwaitingTiles) {
    mMapTilesArrived = true;
    GuiEngine::requestFrame();
  }
}

void TrelvanoEngine::startMapWorkers(int threads) {
  try {
    mMapCacheTiles.setWorkers(threads);
  } catch (const std::exception& error) {
    // A thread limit (or no memory for the threads): the window's thread
    // draws the map alone, as it does without workers.
    SDL_Log("The map drawing threads could not start (%s); the map is drawn without them",
            error.what());
    mMapCacheTiles.setWorkers(0);
    return;
  }
  if (threads <= 0) return;
  if (mMapWakeEvent == 0) {
    const Uint32 type = SDL_RegisterEvents(1);
    mMapWakeEvent = type == static_cast<Uint32>(-1) ? static_cast<Uint32>(SDL_USEREVENT) : type;
  }
  const Uint32 type = mMapWakeEvent;
  mMapCacheTiles.setWakeHook([type] {
    SDL_Event wake{};
    wake.type = type;
    SDL_PushEvent(&wake);
  });
}

void TrelvanoEngine::drawMapGeometry(cairo_t* cr, Track* track) {
  if (!track || track->getWayPointCount() < 1) return;
  ::drawMapGeometry(cr, mMapWays, ViewProjection(viewParameters(track)), mZoom,
                    geodesy::baseElevation(*track));
}

void TrelvanoEngine::drawMapLabels(cairo_t* cr, Track* track) {
  if (!track || track->getWayPointCount() < 1) return;
  ::drawMapLabels(cr, mMapWays, ViewProjection(viewParameters(track)), mZoom,
                  geodesy::baseElevation(*track), canvasWidth(), canvasHeight());
}

void TrelvanoEngine::drawMapLegend(cairo_t* cr) { ::drawMapLegend(cr, canvasWidth(), canvasHeight()); }
