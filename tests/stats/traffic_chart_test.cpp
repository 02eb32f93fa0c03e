/*
 * Checks the chart's lines as exact text. Bars are scaled to the busiest day, days past the limit
 * are gathered into one bar, and a chart without days gives no lines at all.
 */
#include "stats/traffic_chart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

FigureSum Bytes(std::int64_t sum) { return {sum, 1, 0}; }

TEST(TrafficChart, BusiestDayFillsTheRoomAndAnyTrafficShows) {
  TrafficChart chart;
  chart.AddDay("05 Mar", Bytes(1000));
  chart.AddDay("06 Mar", Bytes(1));
  chart.AddDay("07 Mar", Bytes(0));
  chart.AddDay("08 Mar", Bytes(500));
  // Unlike Bytes(0), which prints 0, this day has 0 in the second place and prints the missing
  // text.
  chart.AddDay("09 Mar", {0, 0, 2});
  // The label with its blanks takes 10 columns, which leaves 51 marks here. 1000 bytes fill them,
  // 500 give 25.5, cut to 25, and 1 byte would round down to none but still gets one mark.
  const std::string room(67 - 10 - 1 - 5, '#');
  const std::vector<std::string> expected = {
      "  Bytes moved per day, received and sent:",
      "",
      "  05 Mar  " + room + " 1000",
      "  06 Mar  #" + std::string(room.size() - 1, ' ') + "    1",
      "  07 Mar  " + std::string(room.size(), ' ') + "    0",
      // Half the traffic, half the room, rounded down.
      "  08 Mar  " + room.substr(0, room.size() / 2) +
          std::string(room.size() - room.size() / 2, ' ') + "  500",
      "  09 Mar  " + std::string(room.size(), ' ') + "  n/a",
  };
  EXPECT_EQ(chart.Lines("n/a"), expected);
}

TEST(TrafficChart, DaysPastTheLimitShareOneLastBar) {
  TrafficChart chart;
  // The ten days past the limit add up to 10 * 7 = 70 in the last bar. Equal labels do not merge
  // days.
  for (std::size_t index = 0; index < TrafficChart::kMaxDays + 10; ++index) {
    chart.AddDay("05 Mar", Bytes(7));
  }
  const std::vector<std::string> lines = chart.Lines("n/a");
  // Stops the test on a wrong count, before lines.back() could be called on an empty vector.
  ASSERT_EQ(lines.size(), 2 + TrafficChart::kMaxDays + 1);
  EXPECT_TRUE(lines.back().starts_with("  others  ")) << lines.back();
  EXPECT_TRUE(lines.back().ends_with(" 70")) << lines.back();
  for (const std::string& line : lines) EXPECT_LE(line.size(), 67U);
}

TEST(TrafficChart, NoDayNoChart) {
  EXPECT_EQ(TrafficChart().Lines("n/a"), std::vector<std::string>());
}

}  // namespace
}  // namespace corvane
