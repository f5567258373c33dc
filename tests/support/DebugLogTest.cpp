/*
 * Tests sxLog and _sxDebug by capturing their output in LogCapture. A line carries a time stamp,
 * the file and line, the function name and a level prefix, while other kinds print bare text. The
 * filter mask starts at 143, and sxSetDebugFilter narrows it so that filtered statements do not
 * even evaluate their arguments. When the output stream is null, the first message sets it to
 * stdout.
 */
#include <gtest/gtest.h>

#include <regex>

#include "LogCapture.h"
#include "sorvexc.h"

TEST(DebugLog, LineHasTimeStampLocationPrefixAndMessage) {
  LogCapture log;
  sxLog(SX_INFO, "tidyme %d", 7);
  const std::regex shape(
      R"(^\d{4}\.\d{2}\.\d{2} \d{2}:\d{2}:\d{2}\.\d{3} \S*DebugLogTest\.cpp:\d+: TestBody info: tidyme 7\n$)");
  EXPECT_TRUE(std::regex_match(log.text(), shape)) << "line was: " << log.text();
}

TEST(DebugLog, InitialMaskWritesErrorsWarningsAndInformation) {
  LogCapture log;
  ASSERT_EQ(sorvex_debug_filter, 143);
  sxLog(SX_ERROR, "e");
  sxLog(SX_WARN, "w");
  sxLog(SX_INFO, "i");
  EXPECT_TRUE(log.contains("TestBody error: e\n"));
  EXPECT_TRUE(log.contains("TestBody warn: w\n"));
  EXPECT_TRUE(log.contains("TestBody info: i\n"));
}

TEST(DebugLog, OtherKindsHaveNoPrefix) {
  LogCapture log;
  _sxDebug(8, "plain %s", "text");
  _sxDebug(SX_PLAIN, "|");
  EXPECT_EQ(log.text(), "plain text|");
}

TEST(DebugLog, MaskOneKeepsOnlyErrorsAndSkipsArguments) {
  LogCapture log;
  sxSetDebugFilter(SX_ERROR);
  int evaluated = 0;
  // Each ++evaluated would run only if the statement passed the filter.
  sxLog(SX_INFO, "info %d", ++evaluated);
  sxLog(SX_WARN, "warn %d", ++evaluated);
  sxLog(SX_ERROR, "Invalid track index");
  EXPECT_EQ(evaluated, 0) << "arguments of filtered statements must not be evaluated";
  EXPECT_EQ(log.count("\n"), 1) << log.text();
  EXPECT_TRUE(log.contains("error: Invalid track index\n"));
}

TEST(DebugLog, FirstMessageFallsBackToStandardOutput) {
  FILE* previous = sorvex_debug_out;
  sorvex_debug_out = nullptr;
  // An empty message is enough to make the logger pick its stream. The previous stream is restored
  // afterwards.
  _sxDebug(SX_PLAIN, "%s", "");
  EXPECT_EQ(sorvex_debug_out, stdout);
  sorvex_debug_out = previous;
}
