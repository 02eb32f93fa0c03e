/*
 * Keeps totals per remote system and lays them out as a table. Sessions and unconnected calls are
 * each reduced to a key, by address if the text holds one and otherwise by name, and RowFor finds
 * or makes the row for it. When the table is full and the key is new, they go to the shared totals
 * instead. Lines sorts pointers to the rows, not the rows, since the index map refers to them by
 * position.
 */
#include "stats/system_table.h"

#include <algorithm>
#include <optional>

#include "stats/piece_layout.h"
#include "stats/system_address.h"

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

// A system's row and, when binkd failed with it, the failures under its
// name, indented.
void AppendRow(std::vector<std::string>& lines, std::string_view system,
               const SessionTotals& totals, std::string_view missing_text) {
  AppendLines(lines, RowPieces(system, totals, missing_text));
  const std::vector<std::string> words = FailureWords(totals);
  if (words.empty()) return;
  std::vector<LinePiece> pieces = {LeadingPiece("  " + words.front())};
  for (std::size_t at = 1; at < words.size(); ++at) pieces.push_back({words[at], 0});
  AppendLines(lines, pieces);
}

}  // namespace

// A system text never holds an "@", since it is cut there, so an address's
// key cannot be a name's.
SystemTable::Row* SystemTable::RowFor(const std::string& key, std::string_view system) {
  // The map holds positions because rows_ may move its elements as it grows. For the same reason a
  // returned pointer is good only until another row is added.
  const auto found = row_of_.find(key);
  if (found != row_of_.end()) return &rows_[found->second];
  // Tested after the lookup, so systems already in the table go on counting when it is full.
  if (rows_.size() >= kMaxSystems) return nullptr;
  // The size before the push is the position the new row will take.
  row_of_.emplace(key, rows_.size());
  rows_.push_back({std::string(system), {}, {}});
  return &rows_.back();
}

void SystemTable::Add(const SessionRecord& record) {
  const std::optional<SystemAddress> address = FindSystemAddress(record.SystemText);
  Row* row = nullptr;
  if (address) {
    row = RowFor("@" + address->address, address->address);
    // The address was found in SystemText, but its position fits System too, which is the
    // beginning of that text. In "Tern Island @ 9:99/1" it starts at 14, past the 12 bytes of
    // System, so the whole name is kept.
    std::string name = NameBesideAddress(record.System, *address);
    name.resize(std::min(name.size(), kMaxNameLength));
    // An empty name does not wipe out one seen earlier.
    if (row != nullptr && !name.empty()) row->last_name = std::move(name);
  } else {
    // Names that agree in their first 255 bytes share a row.
    const std::string name(std::string_view(record.System).substr(0, kMaxNameLength));
    row = RowFor(name, name);
  }
  (row != nullptr ? row->totals : others_).Add(record);
}

void SystemTable::AddCallNotConnected(std::string_view system) {
  const std::optional<SystemAddress> address = FindSystemAddress(system);
  // The key must be formed as in Add, so that a system's calls and sessions meet in one row. A
  // system with calls only gets a row of 0 sessions.
  const std::string key =
      address ? "@" + address->address : std::string(system.substr(0, kMaxNameLength));
  Row* row = RowFor(key, address ? std::string_view(address->address) : std::string_view(key));
  (row != nullptr ? row->totals : others_).AddCallNotConnected();
}

std::string SystemTable::Shown(const Row& row) {
  return row.last_name.empty() ? row.system : row.system + " " + row.last_name;
}

std::vector<std::string> SystemTable::Lines(std::string_view missing_text) const {
  // No rows means nothing in others_ either, as that fills only once rows_ is full.
  if (rows_.empty()) return {};
  std::vector<const Row*> order;
  order.reserve(rows_.size());
  for (const Row& row : rows_) order.push_back(&row);
  // Strictly greater, with a stable sort, leaves equal systems in order of arrival.
  std::stable_sort(order.begin(), order.end(), [](const Row* first, const Row* second) {
    return first->totals.BytesMoved().sum > second->totals.BytesMoved().sum;
  });

  std::vector<std::string> lines;
  // Headings over sums end one place early, above the last digit: "Rcvd" ends at 43 and the marker
  // stands at 44. Sessions has no marker and ends at 32.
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
  for (const Row* row : order) AppendRow(lines, Shown(*row), row->totals, missing_text);
  // Stands last whatever its size, outside the sort.
  if (others_.sessions > 0 || others_.not_connected > 0)
    AppendRow(lines, "(other systems)", others_, missing_text);
  return lines;
}

}  // namespace corvane
