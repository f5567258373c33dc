// GuiFileDialog: reading, filtering and sorting a directory, and moving
// to another one.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "GuiFileDialog.h"
#include "GuiLabel.h"
#include "GuiListCtrl.h"
#include "GuiTextCtrl.h"
#include "GuiTranslation.h"

namespace fs = std::filesystem;

namespace {
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool equalsIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

// std::string compares bytes as unsigned values, so UTF-8 names sort after
// ASCII ones and upper case before lower case.
bool byName(const GuiFileDialog::DirEntry& a, const GuiFileDialog::DirEntry& b) {
  return a.name < b.name;
}

}  // namespace

void GuiFileDialog::warnAbout(const char* message, const std::string& path) {
  const std::string translated = GuiTr(message);
  showWarning(translated + " " + path, translated.size() + 1);
}

bool GuiFileDialog::passesFilters(const std::string& name) const {
  if (filters.empty()) return true;
  const size_t dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
  return std::any_of(filters.begin(), filters.end(), [&](const std::string& filter) {
    return equalsIgnoringAsciiCase(extension, filter);
  });
}

bool GuiFileDialog::readDirectory(const std::string& dir, std::vector<DirEntry>& out) const {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return false;
  std::vector<DirEntry> directories;
  std::vector<DirEntry> files;
  const fs::path path(dir);
  if (path != path.root_path()) directories.push_back(DirEntry{"..", true});
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;  // the directory went away while it was read: keep what came
    const fs::directory_entry& entry = *it;
    std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    // The type the iteration found costs nothing; links and unknown types
    // are resolved with a status call. A dangling link fails here.
    std::error_code statusError;
    const bool isDirectory = entry.is_directory(statusError);
    if (statusError) continue;
    if (isDirectory) {
      directories.push_back(DirEntry{std::move(name), true});
    } else if (entry.exists(statusError) && !statusError && passesFilters(name)) {
      files.push_back(DirEntry{std::move(name), false});
    }
  }
  const bool hasParent = !directories.empty() && directories.front().name == "..";
  std::sort(directories.begin() + (hasParent ? 1 : 0), directories.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  out = std::move(directories);
  out.insert(out.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
  return true;
}

void GuiFileDialog::refreshDirectoryListing() {
  entries.clear();
  fileList->clear();
  lastClickIndex = -1;
  std::vector<DirEntry> listed;
  if (!readDirectory(currentDir, listed)) {
    warnAbout("Cannot read directory:", currentDir);
    return;
  }
  showListing(std::move(listed));
}

void GuiFileDialog::showListing(std::vector<DirEntry> listed) {
  entries = std::move(listed);
  fileList->clear();
  lastClickIndex = -1;
  for (size_t i = 0; i < entries.size(); ++i) {
    const DirEntry& entry = entries[i];
    fileList->addItem(int(i), entry.isDirectory ? "[" + entry.name + "]" : entry.name);
  }
  pathLabel->setValueText(currentDir);
  pathLabel->setTooltip(currentDir);
  pathLabel->invalidate();
  setWarning("");
}

namespace {
// The path as written, with "." and ".." worked out by the text alone (the
// parent of a folder is the folder shown above it, whether or not it still
// exists) and without a trailing separator.
fs::path textualPath(const std::string& dir) {
  fs::path path = fs::path(dir).lexically_normal();
  if (path.has_relative_path() && path.filename().empty()) path = path.parent_path();
  return path;
}

// The nearest folder above `path` that still exists, resolved; empty when
// there is none.
fs::path nearestExistingParent(fs::path path) {
  std::error_code ec;
  if (!path.is_absolute()) path = fs::absolute(path, ec);
  if (ec) return {};
  while (path.has_relative_path()) {
    path = path.parent_path();
    const fs::path found = fs::canonical(path, ec);
    if (!ec && fs::is_directory(found, ec)) return found;
  }
  return {};
}
}  // namespace

void GuiFileDialog::navigateTo(const std::string& dir) {
  const fs::path wanted = textualPath(dir);
  std::error_code ec;
  fs::path target = fs::canonical(wanted, ec);
  bool vanished = false;
  if (ec) {
    std::error_code shownError;
    if (fs::is_directory(currentDir, shownError)) {
      // The folder shown is still there: the dialog stays in it.
      warnAbout("Directory not found:", dir);
      return;
    }
    // The folder shown was removed while the dialog was open: rather than
    // being trapped in it, the dialog moves to the nearest folder above the
    // one asked for that is still there.
    target = nearestExistingParent(wanted);
    if (target.empty()) {
      warnAbout("Directory not found:", dir);
      return;
    }
    vanished = true;
  }
  // Read first and switch only on success: a directory that cannot be
  // listed (no permission, or not a directory at all) would otherwise leave
  // an empty list without even ".." to come back by.
  std::vector<DirEntry> listed;
  if (!readDirectory(target.string(), listed)) {
    warnAbout("Cannot read directory:", target.string());
    return;
  }
  currentDir = target.string();
  filenameField->setText("");
  showListing(std::move(listed));
  if (vanished) warnAbout("Directory not found:", wanted.string());
}
