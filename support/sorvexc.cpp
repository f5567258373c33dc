/*
 * Writes the pieces of a log line to a stream chosen on first use; the sxLog macro calls
 * _sxDebugTS, then _sxDebug for the location, the message and the line end, in that order.
 */
#include "sorvexc.h"

#include <cstdarg>
#include <ctime>
#include <sys/time.h>

int sorvex_debug_filter = 143;
FILE* sorvex_debug_out = nullptr;

namespace {
FILE* debugOut() {
  // stdout is picked lazily, so a null set through sxSetDebugOut falls back to stdout at the next
  // write.
  if (!sorvex_debug_out) sorvex_debug_out = stdout;
  return sorvex_debug_out;
}
}  // namespace

void _sxDebugTS() {
  FILE* out = debugOut();
  timeval now{};
  gettimeofday(&now, nullptr);
  time_t seconds = now.tv_sec;
  tm local{};
  localtime_r(&seconds, &local);
  fprintf(out, "%d.%02d.%02d %02d:%02d:%02d.", local.tm_year + 1900, local.tm_mon + 1,
          local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  // Microseconds divided down to three millisecond digits.
  fprintf(out, "%03ld", static_cast<long>(now.tv_usec / 1000));
}

void _sxDebug(int kind, const char* format, ...) {
  FILE* out = debugOut();
  switch (kind) {
    case SX_WARN: fputs("warn: ", out); break;
    case SX_INFO: fputs("info: ", out); break;
    case SX_ERROR: fputs("error: ", out); break;
    default: break;
  }
  va_list args;
  va_start(args, format);
  vfprintf(out, format, args);
  va_end(args);
  // Each piece is flushed at once, so output is not lost if the process stops.
  fflush(out);
}

int sxSetDebugFilter(int filter) {
  sorvex_debug_filter = filter;
  return 1;
}

int sxSetDebugOut(FILE* out) {
  sorvex_debug_out = out;
  return 1;
}

int sxWriteDebugValue(const char* name, int value) {
  // Opened in append mode for each call; when it cannot be opened, nothing is written and 1 is
  // still returned.
  FILE* file = fopen("/tmp/debug_value.txt", "a+");
  if (!file) return 1;
  fprintf(file, "%s: %d\n", name ? name : "", value);
  fclose(file);
  return 1;
}
