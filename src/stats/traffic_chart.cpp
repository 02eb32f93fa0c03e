#include "stats/traffic_chart.h"

#include <algorithm>

#include "stats/columns.h"
#include "stats/piece_layout.h"
#include "text/text.h"

namespace corvane {

namespace {

constexpr int kDayWidth = 6;
// Two blanks, the day and two blanks stand before the bar.
constexpr std::size_t kBarStart = 2 + kDayWidth + 2;

// The drawing is scaled and need not be exact as the figures are; the
// busiest day fills the room and any traffic at all shows.
std::size_t BarLength(std::int64_t bytes, std::int64_t largest, std::size_t room) {
  if (bytes <= 0 || largest <= 0) return 0;
  if (bytes == largest) return room;
  const auto length = static_cast<std::size_t>(
      static_cast<double>(bytes) / static_cast<double>(largest) * static_cast<double>(room));
  return std::clamp<std::size_t>(length, 1, room);
}

}  // namespace

void TrafficChart::AddDay(std::string_view day, const FigureSum& bytes_moved) {
  if (bars_.size() < kMaxDays) {
    bars_.push_back({std::string(day), bytes_moved});
  } else if (bars_.size() == kMaxDays) {
    bars_.push_back({"others", bytes_moved});
  } else {
    bars_.back().bytes_moved.Add(bytes_moved);
  }
}

std::vector<std::string> TrafficChart::Lines(std::string_view missing_text) const {
  if (bars_.empty()) return {};
  std::size_t figure_width = 0;
  std::int64_t largest = 0;
  for (const Bar& bar : bars_) {
    figure_width = std::max(figure_width, SumWithMarker(bar.bytes_moved, missing_text).size());
    largest = std::max(largest, bar.bytes_moved.sum);
  }
  // One blank between the longest bar and the widest figure.
  const std::size_t room = kReportWidth - kBarStart - 1 - figure_width;

  std::vector<std::string> lines = {"  Bytes moved per day, received and sent:", ""};
  for (const Bar& bar : bars_) {
    std::string line = "  " + AlignLeft(bar.day, kDayWidth) + "  ";
    const std::size_t length = BarLength(bar.bytes_moved.sum, largest, room);
    line.append(length, '#');
    line.append(room - length + 1, ' ');
    line +=
        AlignRight(SumWithMarker(bar.bytes_moved, missing_text), static_cast<int>(figure_width));
    lines.push_back(TrimRight(line));
  }
  return lines;
}

}  // namespace corvane
