// What trelvano.bin needs around the engine: the log file, libcurl's
// global state and the directory that holds the program's data.
#pragma once

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <string>

// "Trelvano " and the version, set by the build.
extern const char kTrelvanoVersion[];

namespace DeploymentOptions {

// freopen; the stream, or null on failure.
FILE* reopen(const std::string& path, const char* mode, FILE* stream);
// SDL's log output while a log file is active: "[ms since start] message".
void log(void* userdata, int category, SDL_LogPriority priority, const char* message);
// Points standard output and error at `path` (emptied first), unbuffered,
// and routes SDL's log lines there; false when the file cannot be opened.
bool redirectToLogFile(const std::string& path);

}  // namespace DeploymentOptions

// libcurl's global set-up for the lifetime of the object.
class CurlGlobal {
 public:
  CurlGlobal();  // throws std::runtime_error when libcurl cannot start
  ~CurlGlobal();
  CurlGlobal(const CurlGlobal&) = delete;
  CurlGlobal& operator=(const CurlGlobal&) = delete;
};

// The directory whose "data" sub-directory the program uses: the
// executable's directory when it holds "data", else two levels up when
// that holds "data", else the executable's directory.
std::filesystem::path findDataAnchor(const std::filesystem::path& executableDir);
