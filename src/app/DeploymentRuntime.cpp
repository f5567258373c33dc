/*
 * Prepares the process around the engine: standard output and error can be sent to a log file with
 * SDL's log lines timestamped there, CurlGlobal ties libcurl's global set-up and clean-up to one
 * object's lifetime, and findDataAnchor picks the directory that holds "data".
 */
#include "DeploymentRuntime.h"

#include <curl/curl.h>

#include <stdexcept>
#include <system_error>

#include "AppLocale.h"

const char kTrelvanoVersion[] = "Trelvano " TRELVANO_VERSION;

namespace fs = std::filesystem;

FILE* DeploymentOptions::reopen(const std::string& path, const char* mode, FILE* stream) {
  return std::freopen(path.c_str(), mode, stream);
}

void DeploymentOptions::log(void*, int, SDL_LogPriority, const char* message) {
  std::fprintf(stderr, "[%u] %s\n", static_cast<unsigned>(SDL_GetTicks()), message);
  std::fflush(stderr);
}

bool DeploymentOptions::redirectToLogFile(const std::string& path) {
  // Opening with "w" empties the file; stdout is then reopened with "a", and stderr too, so both
  // streams append to the same file.
  if (!reopen(path, "w", stdout) || !reopen(path, "a", stdout) || !reopen(path, "a", stderr)) {
    return false;
  }
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  SDL_LogSetOutputFunction(&DeploymentOptions::log, nullptr);
  return true;
}

CurlGlobal::CurlGlobal() {
  if (curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK) {
    // A failed start throws, so no CurlGlobal exists and curl_global_cleanup is never called for
    // it.
    throw std::runtime_error(_("Could not initialize libcurl"));
  }
}

CurlGlobal::~CurlGlobal() { curl_global_cleanup(); }

fs::path findDataAnchor(const fs::path& executableDir) {
  std::error_code error;
  if (fs::is_directory(executableDir / "data", error)) return executableDir;
  // Two levels up is checked only when the executable's own directory has no "data".
  if (fs::is_directory(executableDir / "../../data", error)) return executableDir / "../..";
  return executableDir;
}
