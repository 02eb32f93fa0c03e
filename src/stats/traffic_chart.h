#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "stats/session_totals.h"

namespace corvane {

// The bytes moved (received and sent) on each day of the report, drawn as
// one bar of "#" a day, the longest bar for the busiest day, the figure
// behind it. Days are taken as the report's day headings give them, in
// their order.
class TrafficChart {
 public:
  // A hostile log could change its day on every line; days past this many
  // are drawn together as one last bar.
  static constexpr std::size_t kMaxDays = 4096;

  void AddDay(std::string_view day, const FigureSum& bytes_moved);

  // The title, an empty line and one line per bar; none without a day.
  std::vector<std::string> Lines(std::string_view missing_text) const;

 private:
  struct Bar {
    std::string day;
    FigureSum bytes_moved;
  };
  std::vector<Bar> bars_;
};

}  // namespace corvane
