#include "TrelvanoEngine.h"

#include "GuiCairoPanel.h"
#include "GuiLabel.h"
#include "MapDownloadJob.h"

TrelvanoEngine::TrelvanoEngine() { mTestChecked = SDL_GetTicks(); }

TrelvanoEngine::~TrelvanoEngine() {
  // A running download stops first; its worker removes the partial file.
  stopMapDownload();
  destroyMapCache();
  for (cairo_surface_t* flag : {mFlagStart, mFlagFinish, mFlagA, mFlagB}) {
    if (flag) cairo_surface_destroy(flag);
  }
}

void TrelvanoEngine::setStatus(const std::string& text) {
  mStatusText = text;
  if (!mStatus) return;
  // The status line is one line: a message of several lines is shown with
  // its line breaks as blanks.
  std::string line = text;
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  mStatus->text = line;
  mStatus->invalidate();
}

double TrelvanoEngine::canvasWidth() const { return mCanvas ? mCanvas->w : 520; }
double TrelvanoEngine::canvasHeight() const { return mCanvas ? mCanvas->h : 522; }
int TrelvanoEngine::canvasLeft() const { return mCanvas ? mCanvas->x : 340; }
int TrelvanoEngine::canvasTop() const { return mCanvas ? mCanvas->y : 42; }
