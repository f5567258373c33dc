// The command line of trelvano.bin.
#pragma once

#include <string>
#include <vector>

struct StartupOptions {
  int windowWidth = 1100;
  int windowHeight = 720;
  bool fullscreen = false;
  bool testmode = false;
  std::string log;  // empty: no log file
  double speed = 1.0;
  std::vector<std::string> files;  // track and map, at most two; with --info any number
  // --info: print the analyses of the files and exit, without a window;
  // --json: as one JSON document.
  bool info = false;
  bool json = false;
};

// Printed to standard error when the command line is not valid.
extern const char kUsageText[];

// Reads argv[1..argc-1] into `options`; false at the first invalid
// argument (a repeated --testmode, --log or --window-size, an unknown
// "--" option, a value out of range, a third file). --info takes one or
// more files and no window options; --json needs --info.
bool parseStartupOptions(int argc, char** argv, StartupOptions& options);
