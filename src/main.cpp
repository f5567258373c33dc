// trelvano.bin: reads the command line, finds the program's data, sets up
// language, libcurl and the font, opens the main window with its first
// track and map, and runs until the window closes.
//
// With --info it prints the analyses of the files named and exits.
//
// Exit codes: 0 normal end, 1 a start-up failure or a failed test tour (with
// --info: a file that could not be read), 2 an invalid command line or a log
// file that cannot be opened.
#include <SDL.h>

#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "AppLocale.h"
#include "DeploymentRuntime.h"
#include "EmbeddedFont.h"
#include "InfoSummary.h"
#include "StartupOptions.h"
#include "TrackFileReader.h"
#include "TrelvanoEngine.h"

namespace fs = std::filesystem;

namespace {

fs::path executableDirectory() {
  char* base = SDL_GetBasePath();
  if (!base) throw std::runtime_error("Executable directory unavailable");
  fs::path directory = fs::u8path(base);
  SDL_free(base);
  return directory;
}

void loadInitialFiles(TrelvanoEngine& engine, const StartupOptions& options) {
  if (options.testmode) {
    engine.loadInitialFile("data/test-track.gpx");
    engine.loadInitialMap("data/test-map.osm");
  } else if (options.files.empty()) {
    engine.loadInitialSample();
    engine.loadDefaultMap();
  } else {
    // A single map file (an .osm name, or OpenStreetMap content under any
    // name) is shown over the sample walk; every other file is a track.
    const std::string extension = fs::u8path(options.files[0]).extension().u8string();
    const TrackFileFormat format = detectTrackFileFormatOfFile(options.files[0]);
    const bool trackContent = format != TrackFileFormat::Unknown && format != TrackFileFormat::Osm;
    if (format == TrackFileFormat::Osm || (!trackContent && (extension == ".osm" || extension == ".xml"))) {
      engine.loadInitialSample();
      engine.loadInitialMap(options.files[0]);
    } else {
      // A map given with the track is used instead of the one beside it (or
      // a download of one).
      engine.loadInitialFile(options.files[0],
                             options.files.size() > 1 ? options.files[1] : std::string());
    }
  }
}

// --info: no window and no video; the texts in the user's language when the
// catalogs are found.
int runInfoOnly(const StartupOptions& options, const char* argv0) {
  try {
    initializeLocale((findDataAnchor(executableDirectory()) / "trelvano.bin").c_str());
  } catch (const std::exception&) {
    initializeLocale(argv0);
  }
  return runInfo(options.files, options.json, std::cout, std::cerr);
}

int runProgram(StartupOptions& options, const char* argv0) {
  for (std::string& file : options.files) file = fs::absolute(fs::u8path(file)).u8string();
  fs::current_path(findDataAnchor(executableDirectory()));
  initializeLocale(argv0);
  CurlGlobal curl;
  GuiSetDefaultFontMemory(embeddedFontData(), embeddedFontSize());
  TrelvanoEngine engine;
  engine.mTestmode = options.testmode;
  engine.mTestSpeed = options.speed;
  Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  MainAppWindow = GuiEngine::createAppWindow(&engine, kTrelvanoVersion, SDL_WINDOWPOS_CENTERED,
                                             SDL_WINDOWPOS_CENTERED, options.windowWidth,
                                             options.windowHeight, flags,
                                             SDL_Color{200, 200, 200, 255});
  if (!MainAppWindow) throw std::runtime_error(_("Could not create main window"));
  engine.attach(MainAppWindow, options.fullscreen);
  loadInitialFiles(engine, options);
  engine.run();
  if (options.testmode && !engine.mTestPassed) {
    SDL_Log("Test mode: failed or interrupted");
    return 1;
  }
  return 0;
}

int reportStartFailure(const StartupOptions& options, const char* reason) {
  std::cerr << _("Trelvano initialization failed: ") << reason << std::endl;
  if (options.testmode) SDL_Log("Test mode: failed - %s", reason);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  StartupOptions options;
  if (!parseStartupOptions(argc, argv, options)) {
    std::cerr << kUsageText;
    return 2;
  }
  if (options.info) return runInfoOnly(options, argc >= 1 ? argv[0] : nullptr);
  if (!options.log.empty() && !DeploymentOptions::redirectToLogFile(options.log)) return 2;
  SDL_Log("Trelvano %s", kTrelvanoVersion);
  try {
    return runProgram(options, argc >= 1 ? argv[0] : nullptr);
  } catch (const std::exception& error) {
    return reportStartFailure(options, error.what());
  } catch (const GuiEngine::Error&) {
    // The toolkit throws this when SDL2_ttf does not start.
    return reportStartFailure(options, _("the font library could not be started"));
  } catch (...) {
    return reportStartFailure(options, _("unknown error"));
  }
}
