#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "stats/session_record.h"
#include "stats/session_totals.h"

namespace corvane {

// Sessions, bytes received and sent and online time per remote system,
// busiest first (by bytes moved; systems that moved as much stay in the
// order they first came). A system whose text holds a FidoNet address is
// that address, shown with the last name seen beside it; any other is its
// name exactly as the report shows it. binkd's failed sessions and calls
// that never connected are named on a line under their system's row.
class SystemTable {
 public:
  // Memory stays bounded on a hostile log: systems past this many are
  // counted together on one last row, and a name counts by its first
  // kMaxNameLength bytes.
  static constexpr std::size_t kMaxSystems = 4096;
  static constexpr std::size_t kMaxNameLength = 255;

  void Add(const SessionRecord& record);
  void AddCallNotConnected(std::string_view system);

  // The column headings and one row per system; none without a session.
  std::vector<std::string> Lines(std::string_view missing_text) const;

 private:
  struct Row {
    std::string system;     // the name, or the address
    std::string last_name;  // beside an address: the last one seen
    SessionTotals totals;
  };
  Row* RowFor(const std::string& key, std::string_view system);
  static std::string Shown(const Row& row);

  std::unordered_map<std::string, std::size_t> row_of_;
  std::vector<Row> rows_;
  SessionTotals others_;
};

}  // namespace corvane
