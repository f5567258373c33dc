/*
 * Parses the command line into StartupOptions in one pass. --info, --json, --testmode, --log and
 * --window-size are each accepted once, while --demo-speed may repeat with the last value winning.
 * Options that take a value consume the next argument. Any other argument starting with "--"
 * fails, and everything else is collected as a file. The window options set a flag, so the final
 * check can refuse them together with --info, which needs at least one file. Without --info,
 * --json is refused and at most two files are allowed.
 */
#include "StartupOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

const char kUsageText[] =
    "Usage: trelvano.bin [--window-size WIDTHxHEIGHT|fullscreen] [--testmode] [--log FILE] "
    "[--demo-speed N] [TRACK.gpx] [MAP.osm]\n"
    "       trelvano.bin --info [--json] FILE...\n";

namespace {

// WIDTHxHEIGHT: an integer, a lower-case x, an integer, then only blanks.
bool parseSize(const std::string& text, int& width, int& height) {
  std::istringstream in(text);
  char separator = 0;
  // Blanks before each part are skipped by the extraction, so "1200 x 800" passes as well as
  // "1200x800". "1200x800px" fails the end-of-input check.
  if (!(in >> width) || !(in >> separator) || separator != 'x' || !(in >> height)) return false;
  in >> std::ws;
  if (!in.eof()) return false;
  return width >= 850 && width <= 8192 && height >= 650 && height <= 8192;
}

bool parseSpeed(const char* text, double& speed) {
  if (!text || !*text) return false;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  // The whole text must be a finite number from 0.1 to 100: "2.5" is accepted, while "2x", "inf"
  // and "0.05" are refused.
  if (*end != '\0' || !std::isfinite(value) || value < 0.1 || value > 100) return false;
  speed = value;
  return true;
}

}  // namespace

bool parseStartupOptions(int argc, char** argv, StartupOptions& options) {
  bool sizeGiven = false;
  bool windowOption = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i] ? argv[i] : "";
    // The next argument must exist and be non-null. Without one, a value option falls through to
    // the unknown "--" branch and fails.
    const bool hasNext = i + 1 < argc && argv[i + 1];
    if (argument == "--info" && !options.info) {
      options.info = true;
    } else if (argument == "--json" && !options.json) {
      options.json = true;
    } else if (argument == "--testmode" && !options.testmode) {
      options.testmode = true;
      windowOption = true;
    } else if (argument == "--log" && options.log.empty() && hasNext && *argv[i + 1]) {
      options.log = argv[++i];
      windowOption = true;
    } else if (argument == "--demo-speed" && hasNext) {
      if (!parseSpeed(argv[++i], options.speed)) return false;
      windowOption = true;
    } else if (argument == "--window-size" && !sizeGiven && hasNext) {
      const std::string value = argv[++i];
      sizeGiven = true;
      windowOption = true;
      if (value == "fullscreen") {
        options.fullscreen = true;
      } else if (!parseSize(value, options.windowWidth, options.windowHeight)) {
        return false;
      }
    } else if (argument.rfind("--", 0) == 0) {
      return false;
    } else {
      options.files.push_back(argument);
    }
  }
  // For example, "--info --json a.gpx b.fit" is valid, while "--info --testmode a.gpx" and a bare
  // "--info" are not.
  if (options.info) return !options.files.empty() && !windowOption;
  return !options.json && options.files.size() <= 2;
}
