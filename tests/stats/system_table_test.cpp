/*
 * Checks the table of systems: sessions go in through Add, and Lines gives two heading lines and
 * then a row per system, the largest number of bytes first. Sessions with the same address share a
 * row whatever name stands beside it; those without an address go by name. The number of rows is
 * limited, and sessions of further systems are gathered in one last row.
 */
#include "stats/system_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

SessionRecord SessionWith(const std::string& system, std::int32_t received) {
  SessionRecord record;
  record.SystemText = system;
  // Without an "@" find returns npos, and substr then takes the whole text.
  record.System = system.substr(0, system.find('@'));
  record.Received = received;
  record.Sent = 0;
  record.Seconds = 10;
  return record;
}

// The system column of each row, under the two heading lines.
std::vector<std::string> NamesOf(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  for (std::size_t index = 2; index < lines.size(); ++index) {
    // A name starts at position 2 and ends at the first double blank, so "even one" with its
    // single blank stays whole.
    names.push_back(lines[index].substr(2, lines[index].find("  ", 2) - 2));
  }
  return names;
}

TEST(SystemTable, BusiestFirstTiesInTheOrderTheyCame) {
  SystemTable table;
  // The sums are 101 for busy over its two sessions, 50 for each of the even ones and 5 for quiet.
  for (const auto& [system, received] : std::vector<std::pair<std::string, std::int32_t>>{
           {"quiet", 5}, {"busy", 100}, {"even one", 50}, {"even two", 50}, {"busy", 1}}) {
    table.Add(SessionWith(system, received));
  }
  EXPECT_EQ(NamesOf(table.Lines("n/a")),
            (std::vector<std::string>{"busy", "even one", "even two", "quiet"}));
}

TEST(SystemTable, OneRowPerAddressWithTheLastNameSeen) {
  SystemTable table;
  // Four of these texts hold 9:99/1, and the bare address that comes last does not clear the name
  // "Tern Isle". 9:99/2 and 9:99/12 tie at 10 bytes and keep the order they came in. Address and
  // name share 20 characters, which leaves "9:99/12 The Driftwoo".
  for (const char* system : {"Tern Island @ 9:99/1", "9:99/1@9", "Lighthouse Point BBS",
                             "Tern Isle @ 9:99/1@fidonet", "9:99/1", "Lighthouse Point BBS",
                             "9:99/2", "The Driftwood Board Of Many Names @ 9:99/12"}) {
    table.Add(SessionWith(system, 10));
  }
  const std::vector<std::string> lines = table.Lines("n/a");
  ASSERT_EQ(lines.size(), 2u + 4u);
  EXPECT_EQ(lines[2], "  9:99/1 Tern Isle             4         40           0    0:00:40");
  EXPECT_EQ(lines[3], "  Lighthouse Point BBS         2         20           0    0:00:20");
  EXPECT_EQ(lines[4], "  9:99/2                       1         10           0    0:00:10");
  EXPECT_EQ(lines[5], "  9:99/12 The Driftwoo         1         10           0    0:00:10");
}

TEST(SystemTable, MemoryStaysBoundedOnAHostileLog) {
  SystemTable table;
  const std::size_t extra = 100;
  for (std::size_t index = 0; index < SystemTable::kMaxSystems + extra; ++index) {
    table.Add(SessionWith("9:99/" + std::to_string(index), 1));
  }
  // Names that differ only past the kept length are one system.
  const std::string long_name(SystemTable::kMaxNameLength, 'x');
  table.Add(SessionWith(long_name + "1", 1));
  table.Add(SessionWith(long_name + "2", 1));

  const std::vector<std::string> lines = table.Lines("n/a");
  ASSERT_EQ(lines.size(), 2 + SystemTable::kMaxSystems + 1);
  // The 100 addresses past the limit and the two long names make 102 sessions of 1 byte and 10
  // seconds each, and 1020 seconds are 0:17:00.
  EXPECT_EQ(lines.back(), "  (other systems)            102        102           0    0:17:00");
  for (const std::string& line : lines) EXPECT_LE(line.size(), 67U);
}

}  // namespace
}  // namespace corvane
