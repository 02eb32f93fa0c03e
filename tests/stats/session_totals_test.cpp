/*
 * Checks the sums behind the report's totals and the texts made from them. FigureSum adds figures
 * and counts those it took and those it left out; SessionTotals holds such sums for received, sent
 * and seconds, and one SessionTotals can be added to another. The last two tests turn sums into
 * text, as an online time or with a marker behind.
 */
#include "stats/session_totals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "support/raises.h"
#include "text/runtime_error.h"

namespace corvane {
namespace {

using testing::RaisedBy;

constexpr std::int32_t kLargest32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kLargest64 = std::numeric_limits<std::int64_t>::max();

TEST(FigureSum, CountsOnlyFiguresOfZeroOrMore) {
  struct Case {
    std::vector<std::int32_t> figures;
    std::int64_t sum;
    std::int64_t counted;
    std::int64_t left_out;
  };
  // A figure below 0 adds nothing and counts as left out: -5 and 7 give sum 7, counted 1, left out
  // 1. A 0 is a real figure and is counted.
  const Case cases[] = {
      {{}, 0, 0, 0},
      {{18432, 2048}, 20480, 2, 0},
      {{0}, 0, 1, 0},
      {{18432, MissingNumber}, 18432, 1, 1},
      {{MissingNumber, MissingNumber}, 0, 0, 2},
      {{-5, 7}, 7, 1, 1},
      // Exact past 32 bits.
      {{kLargest32, kLargest32, kLargest32}, 3 * std::int64_t{kLargest32}, 3, 0},
  };
  for (const Case& c : cases) {
    FigureSum figure;
    for (const std::int32_t value : c.figures) figure.Add(value);
    EXPECT_EQ(figure.sum, c.sum);
    EXPECT_EQ(figure.counted, c.counted);
    EXPECT_EQ(figure.left_out, c.left_out);
    EXPECT_EQ(figure.LeavesSomeOut(), c.left_out > 0);
  }
}

TEST(FigureSum, PassingThe64BitRangeRaises6) {
  // The members are sum, counted and left out, in that order. The sum has room for 1 more but not
  // for 2, whether the 2 comes as a figure or inside another sum. Reaching the exact maximum at
  // the end shows that the refused additions left the sum as it was.
  FigureSum nearly_full{kLargest64 - 1, 1, 0};
  EXPECT_EQ(RaisedBy([&] { nearly_full.Add(2); }), ErrorCode::Overflow);
  FigureSum other{2, 1, 0};
  EXPECT_EQ(RaisedBy([&] { nearly_full.Add(other); }), ErrorCode::Overflow);
  nearly_full.Add(1);
  EXPECT_EQ(nearly_full.sum, kLargest64);
}

TEST(SessionTotals, CountsDirectionsAndMergesFigures) {
  SessionRecord record;
  SessionTotals totals;
  // The session with the empty direction counts among the 4 sessions but neither as inbound nor as
  // outbound, so those two need not add up to the total.
  for (const char* direction : {"In ", "Out", "", "In "}) {
    record.Direction = direction;
    record.Received = 100;
    record.Sent = MissingNumber;
    record.Seconds = 60;
    totals.Add(record);
  }
  EXPECT_EQ(totals.sessions, 4);
  EXPECT_EQ(totals.inbound, 2);
  EXPECT_EQ(totals.outbound, 1);
  EXPECT_EQ(totals.received.sum, 400);
  EXPECT_EQ(totals.sent.left_out, 4);
  EXPECT_EQ(totals.seconds.sum, 240);

  // Received and sent go into one sum: the 4 received figures of 100 are counted, the 4 missing
  // sent ones left out.
  const FigureSum moved = totals.BytesMoved();
  EXPECT_EQ(moved.sum, 400);
  EXPECT_EQ(moved.counted, 4);
  EXPECT_EQ(moved.left_out, 4);

  SessionTotals twice = totals;
  twice.Add(totals);
  EXPECT_EQ(twice.sessions, 8);
  EXPECT_EQ(twice.inbound, 4);
  EXPECT_EQ(twice.received.sum, 800);
  EXPECT_EQ(twice.sent.left_out, 8);
}

TEST(OnlineTimeText, HoursInAsManyDigitsAsTheyTake) {
  struct Case {
    std::int64_t seconds;
    std::string text;
  };
  // Hours do not turn into days: 2 * 86400 + 61 seconds are 48 hours, 1 minute and 1 second.
  const Case cases[] = {
      {0, "0:00:00"},
      {59, "0:00:59"},
      {60, "0:01:00"},
      {3599, "0:59:59"},
      {3600, "1:00:00"},
      {2 * 86400 + 61, "48:01:01"},
      {kLargest32, "596523:14:07"},
      {kLargest64, "2562047788015215:30:07"},
  };
  for (const Case& c : cases) EXPECT_EQ(OnlineTimeText(c.seconds), c.text) << c.seconds;
}

TEST(SumWithMarker, MarkerColumnAndTheMissingText) {
  struct Case {
    FigureSum figure;
    std::string missing_text;
    std::string sum;
    std::string online_time;
  };
  // The last place holds "*" when some figures were left out and a blank otherwise, so the digits
  // line up either way. 20480 seconds are 5 hours, 41 minutes and 20 seconds. The missing text
  // takes the blank even though figures were left out, and of "not available" the last nine
  // characters remain.
  const Case cases[] = {
      {{20480, 2, 0}, "n/a", "20480 ", "5:41:20 "},
      {{20480, 2, 1}, "n/a", "20480*", "5:41:20*"},
      {{0, 1, 0}, "n/a", "0 ", "0:00:00 "},
      // Nothing counted: missing, not 0.
      {{0, 0, 3}, "n/a", "n/a ", "n/a "},
      {{0, 0, 3}, "", " ", " "},
      {{0, 0, 3}, "not available", "available ", "available "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SumWithMarker(c.figure, c.missing_text), c.sum);
    EXPECT_EQ(OnlineTimeWithMarker(c.figure, c.missing_text), c.online_time);
  }
}

}  // namespace
}  // namespace corvane
