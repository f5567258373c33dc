// sorvexc: the support library's debug log.
//
// A process-wide, level-filtered diagnostic log. Each statement writes one
// line: time stamp, source location, level prefix, message.
#pragma once

#include <cstdio>

// Level bits of a log statement; a message is written only when the filter
// has its bit set.
enum : int {
  SX_ERROR = 1,
  SX_WARN = 2,
  SX_INFO = 4,
  SX_PLAIN = -1,  // no prefix: the location part and the line end
};

extern int sorvex_debug_filter;   // initially 143 (0x8F)
extern FILE* sorvex_debug_out;    // null until the first message: then stdout

// Writes the local time stamp "YYYY.MM.DD hh:mm:ss.mmm" (no trailing blank).
void _sxDebugTS();
// Writes the prefix of `kind` ("error: ", "warn: ", "info: " or nothing),
// then the formatted message, and flushes. Adds no line end.
void _sxDebug(int kind, const char* format, ...) __attribute__((format(printf, 2, 3)));

int sxSetDebugFilter(int filter);
int sxSetDebugOut(FILE* out);
// Appends "name: value" to /tmp/debug_value.txt.
int sxWriteDebugValue(const char* name, int value);

// The log statement. Arguments are not evaluated when the level is filtered.
#define sxLog(level, ...)                                                    \
  do {                                                                        \
    if (sorvex_debug_filter & (level)) {                                      \
      _sxDebugTS();                                                           \
      _sxDebug(SX_PLAIN, " %s:%d: %s ", __FILE__, __LINE__, __func__);        \
      _sxDebug((level), __VA_ARGS__);                                         \
      _sxDebug(SX_PLAIN, "\n");                                               \
    }                                                                         \
  } while (0)
