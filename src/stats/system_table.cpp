#include "stats/system_table.h"

#include <algorithm>

#include "stats/piece_layout.h"

namespace corvane {

namespace {

// Where each column ends, counted from 1; a sum's marker stands in the
// column's last place.
constexpr std::size_t kNameWidth = 20;
constexpr std::size_t kSessionsEnd = 32;
constexpr std::size_t kReceivedEnd = 44;
constexpr std::size_t kSentEnd = 56;
constexpr std::size_t kOnlineEnd = 67;

std::vector<LinePiece> RowPieces(std::string_view system, const SessionTotals& totals,
                                 std::string_view missing_text) {
  return {LeadingPiece(std::string(system.substr(0, kNameWidth))),
          {std::to_string(totals.sessions), kSessionsEnd},
          {SumWithMarker(totals.received, missing_text), kReceivedEnd},
          {SumWithMarker(totals.sent, missing_text), kSentEnd},
          {OnlineTimeWithMarker(totals.seconds, missing_text), kOnlineEnd}};
}

void AppendLines(std::vector<std::string>& lines, const std::vector<LinePiece>& pieces) {
  for (std::string& line : LayOutPieces(pieces)) lines.push_back(std::move(line));
}

}  // namespace

void SystemTable::Add(const SessionRecord& record) {
  const std::string_view name = std::string_view(record.System).substr(0, kMaxNameLength);
  const auto found = row_of_.find(std::string(name));
  if (found != row_of_.end()) {
    rows_[found->second].totals.Add(record);
  } else if (rows_.size() < kMaxSystems) {
    row_of_.emplace(name, rows_.size());
    rows_.push_back({std::string(name), {}});
    rows_.back().totals.Add(record);
  } else {
    others_.Add(record);
  }
}

std::vector<std::string> SystemTable::Lines(std::string_view missing_text) const {
  if (rows_.empty()) return {};
  std::vector<const Row*> order;
  order.reserve(rows_.size());
  for (const Row& row : rows_) order.push_back(&row);
  std::stable_sort(order.begin(), order.end(), [](const Row* first, const Row* second) {
    return first->totals.BytesMoved().sum > second->totals.BytesMoved().sum;
  });

  std::vector<std::string> lines;
  AppendLines(lines, {LeadingPiece("System"),
                      {"Sessions", kSessionsEnd},
                      {"Rcvd", kReceivedEnd - 1},
                      {"Sent", kSentEnd - 1},
                      {"Online", kOnlineEnd - 1}});
  AppendLines(lines, {LeadingPiece(std::string(kNameWidth, '-')),
                      {std::string(8, '-'), kSessionsEnd},
                      {std::string(10, '-'), kReceivedEnd - 1},
                      {std::string(10, '-'), kSentEnd - 1},
                      {std::string(9, '-'), kOnlineEnd - 1}});
  for (const Row* row : order)
    AppendLines(lines, RowPieces(row->system, row->totals, missing_text));
  if (others_.sessions > 0) AppendLines(lines, RowPieces("(other systems)", others_, missing_text));
  return lines;
}

}  // namespace corvane
