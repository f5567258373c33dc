#include "AppLocale.h"

#include <clocale>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

const char kAppTextDomain[] = "trelvano";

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
  std::setlocale(LC_ALL, "");
  std::string bound;
  for (const std::string& candidate : localeDirectoryCandidates(executablePath)) {
    std::error_code error;
    if (fs::is_directory(candidate, error)) {
      bound = candidate;
      break;
    }
  }
  if (!bound.empty()) bindtextdomain(kAppTextDomain, bound.c_str());
  bind_textdomain_codeset(kAppTextDomain, "UTF-8");
  textdomain(kAppTextDomain);
  return bound;
}
