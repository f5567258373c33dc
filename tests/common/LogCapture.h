// Captures the debug log's lines for the duration of a test.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "sorvexc.h"

// Saves the debug output and filter in force, redirects the log into a memory stream, and the
// destructor puts both settings back.
class LogCapture {
 public:
  LogCapture() {
    mStream = open_memstream(&mBuffer, &mSize);
    mPreviousOut = sorvex_debug_out;
    mPreviousFilter = sorvex_debug_filter;
    sxSetDebugOut(mStream);
  }
  ~LogCapture() {
    sxSetDebugOut(mPreviousOut);
    sxSetDebugFilter(mPreviousFilter);
    // The stream closes only after the output is restored, so no log line goes to a closed stream.
    fclose(mStream);
    free(mBuffer);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::string text() {
    // open_memstream updates mBuffer and mSize only on a flush, so without this the latest lines
    // would be missing.
    fflush(mStream);
    return std::string(mBuffer, mSize);
  }
  bool contains(const std::string& needle) { return text().find(needle) != std::string::npos; }
  int count(const std::string& needle) {
    const std::string all = text();
    int n = 0;
    // Searching again from at + 1 counts overlapping matches: "aa" in "aaa" counts 2.
    for (size_t at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1)) ++n;
    return n;
  }

 private:
  FILE* mStream = nullptr;
  char* mBuffer = nullptr;
  size_t mSize = 0;
  FILE* mPreviousOut = nullptr;
  int mPreviousFilter = 0;
};
