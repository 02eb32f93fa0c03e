#include "io/line_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "support/line_cases.h"
#include "support/memory_source.h"
#include "support/raises.h"
#include "text/runtime_error.h"

namespace corvane {
namespace {

using testing::kLineCases;
using testing::LineCase;
using testing::MemorySource;
using testing::RaisedBy;

LineReader ReaderOf(const std::string& bytes, std::size_t chunk) {
  return LineReader(std::make_unique<MemorySource>(bytes, chunk));
}

// Each case's bytes handed out in chunks of 1 to 3 bytes and whole, so that
// every line end, NUL and mark also falls on a block's edge.
class LineReaderRules : public ::testing::TestWithParam<std::tuple<LineCase, std::size_t>> {};

TEST_P(LineReaderRules, InPlaceAndGatheredLinesAgreeWithTheTable) {
  const auto& [line_case, chunk] = GetParam();

  LineReader in_place = ReaderOf(line_case.bytes, chunk);
  std::vector<std::string> lines;
  while (!in_place.AtEnd()) lines.emplace_back(in_place.NextLine());
  EXPECT_EQ(lines, line_case.lines);

  LineReader gathering = ReaderOf(line_case.bytes, chunk);
  lines.clear();
  std::string line;
  while (!RaisedBy([&] { gathering.GatherLine(line); })) lines.push_back(line);
  EXPECT_EQ(lines, line_case.lines);
  EXPECT_EQ(RaisedBy([&] { gathering.GatherLine(line); }), ErrorCode::InputPastEnd);
  EXPECT_TRUE(gathering.AtEnd());
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineReaderRules,
    ::testing::Combine(::testing::ValuesIn(kLineCases),
                       ::testing::Values(1, 2, 3, LineReader::kBlockSize)),
    [](const ::testing::TestParamInfo<LineReaderRules::ParamType>& param_info) {
      const std::size_t chunk = std::get<1>(param_info.param);
      return std::get<0>(param_info.param).name + "_Chunk" +
             (chunk == LineReader::kBlockSize ? "Block" : std::to_string(chunk));
    });

TEST(LineReader, LongestLineAndOneByteMore) {
  const std::string longest(32767, 'x');
  LineReader reader = ReaderOf(longest + "\r\n" + longest + "y\r\n", 1000);
  EXPECT_EQ(reader.NextLine(), longest);
  EXPECT_EQ(RaisedBy([&] { reader.NextLine(); }), ErrorCode::ArgumentOutOfRange);
}

TEST(LineReader, InPlaceLineStaysValidUntilTheNextCall) {
  LineReader reader = ReaderOf("first\r\nsecond\r\n", LineReader::kBlockSize);
  const std::string_view first = reader.NextLine();
  EXPECT_EQ(first, "first");
  EXPECT_FALSE(reader.AtEnd());
  EXPECT_EQ(first, "first");
  EXPECT_EQ(reader.NextLine(), "second");
}

}  // namespace
}  // namespace corvane
