// Files dropped on the window (SDL's drop events): a track opens like one
// chosen with "Open GPX", an OpenStreetMap file becomes the map.
#include <SDL.h>

#include <string>

#include "AppLocale.h"
#include "TrackFileReader.h"
#include "TrelvanoEngine.h"

void TrelvanoEngine::loadDroppedFile(const std::string& path) {
  if (detectTrackFileFormatOfFile(path) == TrackFileFormat::Osm) {
    loadMap(path);
  } else {
    loadFile(path);
  }
}

void TrelvanoEngine::handleDrop(AppWindow* window, const SDL_Event& raw) {
  // SDL hands the dropped name over to us: it is freed here whatever
  // becomes of it.
  char* dropped = (raw.type == SDL_DROPFILE || raw.type == SDL_DROPTEXT) ? raw.drop.file : nullptr;
  const std::string path = dropped ? dropped : "";
  SDL_free(dropped);
  if (raw.type != SDL_DROPFILE || path.empty()) return;
  // While a dialog waits for an answer the window takes no new file.
  if (modalWindow || window != mWindow) {
    setStatus(std::string(_("Close the dialog before dropping a file: ")) + path);
    return;
  }
  loadDroppedFile(path);
}
