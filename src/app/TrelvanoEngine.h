// TrelvanoEngine: the application. It owns the loaded GPX document, the
// map, the view state and plain pointers to the controls of the main
// window (which belong to the window's root).
//
// The methods are spread over files by concern:
//   TrelvanoEngine.cpp         construction, destruction, status line
//   EngineAttach.cpp           building the main window's controls, options
//   EngineLayout.cpp           layout for the window size, fit to screen
//   EngineInput.cpp            commands, keys, wheel, clicks and drags
//   EngineLoading.cpp          tracks, the sample and the default map
//   EngineDialogs.cpp          the open dialogs and their results
//   EngineSave.cpp             saving the A-B section and the view, the canvas menu
//   EngineDrop.cpp             files dropped on the window
//   EngineTestMode.cpp         the self-test tour
//   EngineView.cpp             projection, zoom, pan, angles, perspectives
//   EngineCursor.cpp           cursor, free cursor, markers, cursor status
//   EngineDrawing.cpp          the track canvas and the statistics graph
//   EngineMap.cpp              reading the map, its cache and legend
//   EngineDownload.cpp         fetching the map of a track
//   EngineStatistics.cpp       the statistics panel
//   EngineFrame.cpp            the frame and event hooks
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Geodesy.h"
#include "Gpx.h"
#include "GuiEngine.h"
#include "GuiFileDialog.h"
#include "MapCacheTiles.h"
#include "MapPreview.h"
#include "OsmMapReader.h"
#include "TrackRenderer.h"
#include "TrackSummary.h"
#include "ViewProjection.h"

class GuiButton;
class GuiCairoPanel;
class GuiCheckBox;
class GuiComboBox;
class GuiLabel;
class GuiTextCtrl;
class GuiTreeListCtrl;
class MapDownload;
class MapDownloadJob;
class Track;
class WayPoint;

// Ids of the main window's controls.
enum ControlId {
  ID_OPEN = 100,
  ID_PREVIOUS_TRACK = 101,
  ID_NEXT_TRACK = 102,
  ID_ZOOM_IN = 103,
  ID_ZOOM_OUT = 104,
  ID_RESET_VIEW = 105,
  ID_TRACK_CHOICE = 106,
  ID_CURSOR_PREVIOUS = 107,
  ID_CURSOR_NEXT = 108,
  ID_CURSOR_HOME = 109,
  ID_CURSOR_END = 110,
  ID_CURSOR_MODE = 111,
  ID_CENTER_VIEW = 112,
  ID_CENTER_CURSOR = 113,
  ID_FOLLOW_DIRECTION = 114,
  ID_SHOW_WAYPOINTS = 115,
  ID_SHOW_HEIGHT = 116,
  ID_SHOW_DIRECT = 117,
  ID_STAT_CHOICE = 118,
  ID_SET_MARK_A = 119,
  ID_SET_MARK_B = 120,
  ID_ROTATE_X_LEFT = 121,
  ID_ROTATE_X_RIGHT = 122,
  ID_ROTATE_Y_LEFT = 123,
  ID_ROTATE_Y_RIGHT = 124,
  ID_ROTATE_Z_LEFT = 125,
  ID_ROTATE_Z_RIGHT = 126,
  ID_OPEN_MAP = 127,
  ID_ANGLE_X = 128,
  ID_ANGLE_Y = 129,
  ID_ANGLE_Z = 130,
  ID_SHOW_MAP = 131,
  ID_PERSPECTIVE = 132,
  ID_MAXIMIZE_WINDOW = 133,
  // Items of the canvas's context menu.
  ID_MENU_SAVE_SECTION = 140,
  ID_MENU_SAVE_VIEW = 141,
  ID_MENU_OPEN_TRACK = 142,
  ID_MENU_OPEN_MAP = 143,
};

class TrelvanoEngine : public GuiEngine {
 public:
  static constexpr double kPi = geodesy::kPi;
  static constexpr double kMinZoom = 0.05;
  static constexpr double kMaxZoom = 50.0;
  // The perspective list's entries: "Reset", the four sides, "Custom".
  static constexpr int kPerspectiveCustom = 5;
  // The window size the control table is laid out for.
  static constexpr int kLayoutWidth = 1100;
  static constexpr int kLayoutHeight = 720;

  TrelvanoEngine();
  ~TrelvanoEngine() override;

  void onFrame(AppWindow* window) override;
  void onEvent(AppWindow* window, GuiEvent& event) override;
  // The main loop: frames only when something changed, the map's tiles
  // drawn on worker threads meanwhile.
  void run() override;
  // Lets worker threads draw the cached map's tiles; each finished piece
  // wakes the main loop with an SDL event, and the next frame puts it
  // into the image.
  void startMapWorkers(int threads);

  // --- Main window ----------------------------------------------------------
  // Builds the controls of `window` (once, right after it exists).
  void attach(AppWindow* window, bool fullscreen);
  // Places and sizes the controls for the window's current size.
  void layout(AppWindow* window);
  // Keeps *value equal to the box's state, with the option's side effects.
  void bindOption(GuiCheckBox* box, bool* value);
  // Flips an option from the keyboard, box and field together.
  void toggleOption(GuiCheckBox* box, bool& value);
  void toggleMaximized();
  void updateMaximizeLabel();

  // --- Input ------------------------------------------------------------------
  bool mouseOverCanvas() const;
  bool mouseOverStatistics() const;

  // --- Loading ----------------------------------------------------------------
  void loadFile(const std::string& path);
  // Makes a freshly read document the current one and shows its first
  // track; false (status "No tracks found in") when it has no track.
  bool adoptGpx(std::unique_ptr<Gpx> loaded, const std::string& path);
  void selectTrack(int index);
  // The track given at start; with `mapPath` that map is loaded instead of
  // the one beside the track, and nothing is downloaded.
  void loadInitialFile(const std::string& path, const std::string& mapPath = std::string());
  void loadInitialMap(const std::string& path);
  void loadInitialSample();
  void loadDefaultMap();
  // Where loadDefaultMap looks, in order.
  static std::vector<std::string> defaultMapCandidates();
  void openFileDialog();
  void openMapDialog();
  // A file dropped on the window: a map (OpenStreetMap content) is loaded
  // as the map, anything else as a track.
  void loadDroppedFile(const std::string& path);

  // --- Saving ---------------------------------------------------------------------
  // The save dialogs for the A-B section (the whole track without both
  // markers) as GPX and for the view as PNG.
  void openSaveSectionDialog();
  void openSaveViewDialog();
  // Write the file and say so on the status line; false when nothing was
  // written.
  bool saveSection(const std::string& path);
  bool saveView(const std::string& path);
  // The points the section covers: A to B in track order, or the whole
  // track; false without a track.
  bool sectionRange(long& first, long& last) const;
  // The canvas's context menu at a window position, and its commands.
  void openCanvasMenu(int windowX, int windowY);
  void handleMenuCommand(int itemId);

  // --- Test mode --------------------------------------------------------------
  void runTestStep(AppWindow* window);

  // --- Status line ----------------------------------------------------------
  void setStatus(const std::string& text);
  const std::string& statusText() const { return mStatusText; }

  // --- View and projection ----------------------------------------------------
  void project(Track* track, double latitude, double longitude, double elevation, double& x,
               double& y, bool includePan) const;
  void project(Track* track, WayPoint* point, double& x, double& y, bool includePan) const;
  void zoomBy(double factor);
  void zoomAt(double factor, double canvasX, double canvasY);
  void resetView();
  void centerOnCursor();
  void updateDirection();
  void rotateAngle(int& angle, int delta);
  void applyPerspective(int perspective);
  bool angleInputFocused() const;
  void updateAngleInputs();
  void applyAngleInputs();

  // --- Cursor and markers -------------------------------------------------------
  Track* currentTrack() const;
  int lastWaypoint() const;
  void setCursor(int index);
  void moveCursor(int delta);
  void setMark(bool first);
  void updateMarkInfo();
  void setFreeCursorMode(bool enabled);
  void setFreeCursorPosition(int windowX, int windowY);
  void selectNearestWaypoint(int windowX, int windowY);
  void updateCursorStatus();
  static double pointDistance(WayPoint* a, WayPoint* b);

  // --- Statistics panel ----------------------------------------------------------
  void rebuildInfoTree();
  // Offers the heart rate and cadence graphs in the statistics choice when
  // the current track has such values; a mode the track cannot show falls
  // back to the height graph.
  void refreshStatisticModes();
  static double trackDistance(const Track* track, int begin, int end);

  // --- Drawing -------------------------------------------------------------------
  void drawTrack();
  // The track canvas and the graph onto contexts of the given sizes (what
  // drawTrack does with the two panels).
  void drawTrackCanvas(cairo_t* cr, int width, int height);
  void drawStatisticsCanvas(cairo_t* cr, int width, int height);

  // --- Map ----------------------------------------------------------------------
  void loadMap(const std::string& path);
  // Paints the cached map image, rebuilding it first when the view has
  // changed. Without workers, or before there is any image to show, the
  // tiles in view are drawn first; with workers a view change does not
  // wait: the earlier image stands in, moved into the new view, where the
  // new tiles are still missing.
  void drawCachedMap(cairo_t* cr, Track* track);
  void destroyMapCache();
  // Before a rebuild: the current image becomes the preview when its part
  // in view was complete (else the older preview stays); a new map drops
  // the preview.
  void keepMapPreview();
  // Paints the preview into the canvas rectangles of the tiles in view
  // still missing (dx, dy: the pan since the image was started); returns
  // whether any was missing.
  bool paintMapPreview(cairo_t* cr, Track* track, double dx, double dy);
  // Adds to the path of `cr` (canvas coordinates, the image painted moved
  // by dx, dy) the rectangles of the tiles in `tiles` (bit row x 3 +
  // column) not drawn yet; returns whether there was any.
  bool traceMissingTiles(cairo_t* cr, unsigned tiles, double dx, double dy);
  // Draws one more tile of the cached map image while frames have time
  // (with workers: waits for it); false when it is complete (or the map
  // is not shown).
  bool completeMapCache();
  // What a frame does for the cached map's image after presenting: puts
  // in the pieces the workers finished, or without workers draws one
  // more tile and asks for another frame while some are missing.
  void advanceMapCache();
  // The whole map at once in the current view (the cache draws the same
  // a tile at a time).
  void drawMapGeometry(cairo_t* cr, Track* track);
  void drawMapLabels(cairo_t* cr, Track* track);
  void drawMapLegend(cairo_t* cr);
  static std::string xmlAttribute(const std::string& line, const char* name);
  // Starts fetching the map around the current track into `destination`
  // on a worker thread (a running download is stopped first); true when it
  // started. The map is loaded when it has arrived (pollMapDownload).
  bool downloadMap(const std::filesystem::path& destination);
  bool mapDownloadRunning() const;
  // Stops a running download, says "Map download cancelled"; false when
  // none ran.
  bool cancelMapDownload();
  // Stops a running download without a word (its partial file goes).
  void stopMapDownload();
  // The running download's progress on the status line; its end reported
  // and a stored map loaded. Called every frame of the main window.
  void pollMapDownload();
  // Waits until the running download ends (at most `timeoutMs`), then
  // polls it; false when it still runs.
  bool waitForMapDownload(Uint32 timeoutMs);
  static size_t writeDownloadedMap(char* data, size_t size, size_t count, void* context);
  void reportMapDownloadError(const std::string& reason);
  // A modal notice over the main window (skipped while another dialog is
  // open or without a window).
  void showNotice(const std::string& title, const std::string& message);
  static double xmlNumber(const std::string& text);

  // --- State ---------------------------------------------------------------------
  bool mTestmode = false;
  bool mTestPassed = false;
  double mTestSpeed = 1.0;
  AppWindow* mWindow = nullptr;
  GuiButton* mOpen = nullptr;
  GuiButton* mPrevious = nullptr;
  GuiButton* mNext = nullptr;
  GuiButton* mMaximize = nullptr;
  GuiComboBox* mTrackChoice = nullptr;
  GuiCairoPanel* mCanvas = nullptr;
  GuiCairoPanel* mStatCanvas = nullptr;
  GuiLabel* mStatus = nullptr;
  GuiTreeListCtrl* mInfoTree = nullptr;
  GuiLabel* mMapInfo = nullptr;
  GuiTextCtrl* mAngleXInput = nullptr;
  GuiTextCtrl* mAngleYInput = nullptr;
  GuiTextCtrl* mAngleZInput = nullptr;
  GuiComboBox* mStatChoice = nullptr;
  GuiComboBox* mPerspective = nullptr;
  GuiComboBox* mCursorMode = nullptr;
  GuiCheckBox* mCenterCursor = nullptr;
  GuiCheckBox* mFollowDirection = nullptr;
  GuiCheckBox* mShowWaypoints = nullptr;
  GuiCheckBox* mShowHeight = nullptr;
  GuiCheckBox* mShowDirect = nullptr;
  GuiCheckBox* mShowMap = nullptr;
  std::unique_ptr<Gpx> mGpx;
  std::string mPath;
  std::string mMapPath;
  std::vector<OsmWay> mMapWays;
  std::vector<std::pair<GuiObject*, int>> mRightControls;
  Uint32 mTestChecked = 0;
  // The first frame has been presented (and its time logged).
  bool mFirstFramePresented = false;
  uint32_t mTestStep = 0;
  cairo_surface_t* mFlagStart = nullptr;
  cairo_surface_t* mFlagFinish = nullptr;
  cairo_surface_t* mFlagA = nullptr;
  cairo_surface_t* mFlagB = nullptr;
  cairo_surface_t* mMapCache = nullptr;
  Track* mMapCacheTrack = nullptr;
  int mMapCacheWidth = 0;
  int mMapCacheHeight = 0;
  int mMapCacheAngleX = 0;
  int mMapCacheAngleY = 0;
  int mMapCacheAngleZ = 0;
  size_t mMapRevision = 0;
  // The SDL event type with which the map's workers wake the main loop.
  Uint32 mMapWakeEvent = 0;
  size_t mMapCacheRevision = static_cast<size_t>(-1);
  double mMapCacheZoom = 0;
  double mMapCacheRotation = 0;
  double mMapCachePanX = 0;
  double mMapCachePanY = 0;
  // The view the cached image is drawn for, and the height the map lies at.
  ViewParameters mMapCacheView;
  double mMapCacheElevation = 0;
  MapCacheTiles mMapCacheTiles;
  // With workers: the last image whose part in view was complete, shown
  // where the current image's tiles in view are still being drawn.
  MapPreview mMapPreview;
  // Tiles in view were missing when the map was last painted: the
  // workers' next tiles must reach the canvas.
  bool mMapAwaitingTiles = false;
  // Such tiles have arrived since: the track canvas is drawn again.
  bool mMapTilesArrived = false;
  int mSelectedTrack = -1;
  int mCursor = -1;
  int mStatisticMode = 0;
  int mMarkA = -1;
  int mMarkB = -1;
  int mAngleX = 0;
  int mAngleY = 0;
  int mAngleZ = 0;
  double mZoom = 1.0;
  double mPanX = 0;
  double mPanY = 0;
  double mRotation = 0;
  double mFreeCursorLatitude = 0;
  double mFreeCursorLongitude = 0;
  bool mCenterCursorEnabled = false;
  bool mFollowDirectionEnabled = false;
  bool mShowWaypointsEnabled = false;
  bool mShowHeightEnabled = false;
  bool mShowDirectEnabled = false;
  bool mShowMapEnabled = true;
  bool mFreeCursorMode = false;
  bool mDragging = false;
  bool mOpeningMap = false;
  // What an open save dialog is for.
  enum class SaveKind { None, Section, View };
  SaveKind mSaving = SaveKind::None;
  bool mDragMoved = false;  // the right-button drag moved the view
  bool mWindowExpanded = false;
  mutable Track* mProjectionTrack = nullptr;
  mutable long mProjectionPointCount = -1;
  mutable double mProjectionMinLat = 0;
  mutable double mProjectionMaxLat = 0;
  mutable double mProjectionMinLon = 0;
  mutable double mProjectionMaxLon = 0;
  int mRestoreX = SDL_WINDOWPOS_CENTERED;
  int mRestoreY = SDL_WINDOWPOS_CENTERED;
  int mRestoreWidth = 1100;
  int mRestoreHeight = 720;
  int mDragX = 0;
  int mDragY = 0;

  // The canvas size in pixels; without a canvas, the size the main window's
  // layout gives it at 1100 x 720.
  double canvasWidth() const;
  double canvasHeight() const;
  // The canvas's top left corner in window pixels.
  int canvasLeft() const;
  int canvasTop() const;
  // The whole view as the projection needs it, for `track` (at least one
  // way point).
  ViewParameters viewParameters(Track* track) const;
  // The track canvas's renderer: what its last frame did.
  const TrackRenderer& trackRenderer() const { return mRenderer; }

 private:
  // The bounding box of the track, recomputed when the track or its point
  // count changed.
  void updateProjectionBox(Track* track) const;
  // The perspective list to an index, without a command.
  void selectPerspective(int index);
  // What checking or unchecking an option does beyond storing it.
  void applyOptionSideEffects(int id, bool enabled);
  // Commands of the main window's controls.
  void handleCommand(const GuiEvent& event);
  // The key table; false for a key it does not know.
  bool handleKey(const SDL_KeyboardEvent& key);
  // Keys, wheel, clicks and drags of the main window; false for what the
  // widgets should have.
  bool handleViewInput(const SDL_Event& raw, GuiEvent& event);
  // A press in the canvas or the graph: popups close, text fields lose the
  // keyboard.
  void releaseControls();
  // An open dialog closed: load what it chose, then let it go.
  void handleDialogClosed(AppWindow* window, const GuiEvent& event);
  void openDialog(const char* title, const std::string& startDir,
                  const std::vector<GuiFileDialog::Filter>& filters);
  void openSaveDialog(const char* title, const std::vector<std::string>& filters,
                      const std::string& suggestedName);
  // A save dialog closed: write what it chose.
  void handleSaveDialogClosed(const std::string& path);
  // Drop events of SDL: files and texts dropped on a window.
  void handleDrop(AppWindow* window, const SDL_Event& raw);
  // No map: ways, path and map information cleared.
  void clearMap();
  // loadFile, and with `searchMap` the map beside the track.
  void loadTrackFile(const std::string& path, bool searchMap);
  // Reports through the status line and showNotice.
  MapDownload mapDownloadReporter();

  std::unique_ptr<MapDownloadJob> mMapDownload;
  std::string mMapDownloadName;
  std::uint64_t mMapDownloadShownBytes = 0;

  // False when something the canvases show changed since they were last
  // drawn (and remembers the new state).
  bool drawingUpToDate();

  // Everything the two drawings depend on. When none of it changed since the
  // last frame, the panels keep what they show: an idle window costs nothing
  // even for a track of a million points.
  struct DrawnState {
    const Track* track = nullptr;
    long points = 0;
    int cursor = 0, markA = 0, markB = 0;
    bool freeCursorMode = false;
    double freeLatitude = 0, freeLongitude = 0;
    bool showHeight = false, showWaypoints = false, showDirect = false, showMap = false;
    size_t mapRevision = 0, mapWays = 0;
    double zoom = 0, panX = 0, panY = 0, rotation = 0;
    int angleX = 0, angleY = 0, angleZ = 0;
    int statisticMode = 0;
    const void* canvasSurface = nullptr;
    int canvasW = 0, canvasH = 0;
    const void* graphSurface = nullptr;
    int graphW = 0, graphH = 0;
    const void* flags[4] = {nullptr, nullptr, nullptr, nullptr};

    bool operator==(const DrawnState& o) const {
      return track == o.track && points == o.points && cursor == o.cursor && markA == o.markA &&
             markB == o.markB && freeCursorMode == o.freeCursorMode &&
             freeLatitude == o.freeLatitude && freeLongitude == o.freeLongitude &&
             showHeight == o.showHeight && showWaypoints == o.showWaypoints &&
             showDirect == o.showDirect && showMap == o.showMap && mapRevision == o.mapRevision &&
             mapWays == o.mapWays && zoom == o.zoom && panX == o.panX && panY == o.panY &&
             rotation == o.rotation && angleX == o.angleX && angleY == o.angleY &&
             angleZ == o.angleZ && statisticMode == o.statisticMode &&
             canvasSurface == o.canvasSurface && canvasW == o.canvasW && canvasH == o.canvasH &&
             graphSurface == o.graphSurface && graphW == o.graphW && graphH == o.graphH &&
           std::equal(std::begin(flags), std::end(flags), std::begin(o.flags));
    }
  };

  std::string mStatusText;
  // The A-B section's summary for the status line, and what it was made of.
  std::optional<TrackSummary> mSectionSummary;
  const Track* mSectionTrack = nullptr;
  long mSectionPoints = -1;
  int mSectionBegin = -1, mSectionEnd = -1;
  TrackRenderer mRenderer;
  DrawnState mDrawn;
  bool mDrawnValid = false;
};
