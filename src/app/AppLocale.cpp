#include "AppLocale.h"

#include <clocale>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::vector<std::string> localeDirectoryCandidates(const char* executablePath) {
  std::vector<std::string> candidates;
  fs::path executableDir;
  const bool haveExecutable = executablePath && *executablePath;
  if (haveExecutable) {
    std::error_code error;
    fs::path absolute = fs::absolute(fs::path(executablePath), error);
    if (error) absolute = fs::path(executablePath);
    executableDir = absolute.parent_path();
    candidates.push_back((executableDir / "data" / "locale").string());
    candidates.push_back((executableDir / "locale").string());
  }
  candidates.push_back("data/locale");
  candidates.push_back("locale");
  candidates.push_back("../share/locale");
  if (haveExecutable) candidates.push_back((executableDir / ".." / "share" / "locale").string());
  return candidates;
}

std::string initializeLocale(const char* executablePath) {
  // Character classes follow the user; numbers keep the program's own
  // formats (a decimal point) whatever the environment says.
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  // One decision for every text, the application's and the toolkit's: the
  // language the environment asks for, whether or not that locale is
  // installed on this machine.
  sxTrSetLanguage(sxTrSystemLanguage());
  std::string bound;
  for (const std::string& candidate : localeDirectoryCandidates(executablePath)) {
    std::error_code error;
    if (fs::is_directory(candidate, error)) {
      bound = candidate;
      break;
    }
  }
  if (!bound.empty()) sxTrLoadDir(kAppTextDomain, bound);
  return bound;
}
