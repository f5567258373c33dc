// The shared test data written by others (GPX and OSM files from many
// producers): where it lies and what it holds. Tests that use it skip when
// the folder is absent.
#pragma once

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// The folder `sub` of the shared test data, with a trailing slash; the
// environment variable TRELVANO_TESTDATA names another root.
inline std::string sharedTestDataDir(const std::string& sub) {
  const char* root = getenv("TRELVANO_TESTDATA");
  return std::string(root && *root ? root : TRELVANO_SHARED_TESTDATA) + "/" + sub + "/";
}

// The names of the files in `dir` ending in `extension`, sorted; empty
// when the folder does not exist.
inline std::vector<std::string> filesWithExtension(const std::string& dir,
                                                   const std::string& extension) {
  std::vector<std::string> names;
  if (DIR* listing = opendir(dir.c_str())) {
    while (dirent* entry = readdir(listing)) {
      const std::string name = entry->d_name;
      if (name.size() > extension.size() &&
          name.compare(name.size() - extension.size(), extension.size(), extension) == 0) {
        names.push_back(name);
      }
    }
    closedir(listing);
  }
  std::sort(names.begin(), names.end());
  return names;
}
