#include "io/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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
using namespace std::string_literals;

LineReader ReaderOf(const std::string& bytes, std::size_t chunk,
                    ByteSearch search = FastestByteSearch()) {
  return LineReader(std::make_unique<MemorySource>(bytes, chunk), LineEnds::CarriageReturn, search);
}

struct LineList {
  void LineRead(std::string_view line) { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

// The plain loop: GatherLine until it raises 62 at the end.
std::vector<std::string> GatheredLines(LineReader& reader) {
  std::vector<std::string> lines;
  std::string line;
  while (!RaisedBy([&] { reader.GatherLine(line); })) lines.push_back(line);
  return lines;
}

std::string NameOf(ByteSearch search) {
  switch (search) {
    case ByteSearch::Plain:
      return "Plain";
    case ByteSearch::Sse2:
      return "Sse2";
    case ByteSearch::Avx2:
      return "Avx2";
  }
  return "?";
}

const ByteSearch kSearches[] = {ByteSearch::Plain, ByteSearch::Sse2, ByteSearch::Avx2};

// Each case's bytes handed out in chunks of 1 to 3 bytes and whole, so that
// every line end, NUL and mark also falls on a block's edge, through every
// byte search.
class LineReaderRules
    : public ::testing::TestWithParam<std::tuple<LineCase, std::size_t, ByteSearch>> {};

TEST_P(LineReaderRules, InPlaceAndGatheredLinesAgreeWithTheTable) {
  const auto& [line_case, chunk, search] = GetParam();
  if (!CpuCanSearch(search)) GTEST_SKIP() << "this CPU cannot make the search";

  LineReader every_line = ReaderOf(line_case.bytes, chunk, search);
  LineList list;
  every_line.ForEachLine(list);
  EXPECT_EQ(list.lines, line_case.lines);
  EXPECT_TRUE(every_line.AtEnd());

  LineReader gathering = ReaderOf(line_case.bytes, chunk, search);
  EXPECT_EQ(GatheredLines(gathering), line_case.lines);
  std::string line;
  EXPECT_EQ(RaisedBy([&] { gathering.GatherLine(line); }), ErrorCode::InputPastEnd);
  EXPECT_TRUE(gathering.AtEnd());
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineReaderRules,
    ::testing::Combine(::testing::ValuesIn(kLineCases), ::testing::Values(1, 2, 3, kBlockSize),
                       ::testing::ValuesIn(kSearches)),
    [](const ::testing::TestParamInfo<LineReaderRules::ParamType>& param_info) {
      const std::size_t chunk = std::get<1>(param_info.param);
      return std::get<0>(param_info.param).name + "_Chunk" +
             (chunk == kBlockSize ? "Block" : std::to_string(chunk)) + "_" +
             NameOf(std::get<2>(param_info.param));
    });

// Lines of every length around a word of the search and a block, with the
// special bytes sprinkled in and every line end falling on the edges of
// blocks of many sizes: every line that ForEachLine hands out, in place or
// gathered, is the one the plain loop gives.
std::string SprinkledLines(std::size_t size) {
  std::uint32_t seed = 7;
  const auto next = [&seed](std::uint32_t bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % bound;
  };
  std::string bytes;
  while (bytes.size() < size) {
    const std::size_t length = next(4) == 0 ? next(400) : next(90);
    for (std::size_t i = 0; i < length; ++i) {
      switch (next(150)) {
        case 0:
          bytes += '\0';
          break;
        case 1:
          bytes += '\n';
          break;
        case 2:
          bytes += "\n\r";
          break;
        default:
          bytes += static_cast<char>('a' + next(26));
      }
    }
    bytes += next(20) == 0 ? "\r" : "\r\n";
  }
  return bytes + "\032after the mark\r\n";
}

TEST(LineReader, EveryLineAgreesWithThePlainLoopOnLongInput) {
  const std::string bytes = SprinkledLines(300000);
  LineReader plain = ReaderOf(bytes, kBlockSize, ByteSearch::Plain);
  const std::vector<std::string> expected = GatheredLines(plain);
  ASSERT_GT(expected.size(), 3000u);
  for (const ByteSearch search : kSearches) {
    if (!CpuCanSearch(search)) continue;
    for (const std::size_t chunk :
         {std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{4097}, kBlockSize}) {
      LineReader reader = ReaderOf(bytes, chunk, search);
      LineList list;
      reader.ForEachLine(list);
      EXPECT_TRUE(list.lines == expected) << NameOf(search) << ", chunks of " << chunk;
    }
  }
}

// The search lists no LF right after a CR. Lines of every length around a
// word of the search put such pairs on a word's edge inside a block and,
// in blocks of 64 and 65 bytes, on the block's edge; the LF CR LF that
// follows keeps its last LF, and the CR after that, in the line.
TEST(LineReader, CrLfAcrossTheEdgesOfAWordAndABlock) {
  for (std::size_t length = 0; length <= 140; ++length) {
    const std::string first(length, 'x');
    const std::string bytes = first + "\r\n" + "y\n\r\n\rz\r\n" + first + "\r";
    const std::vector<std::string> expected = {first, "y\n\r\n\rz", first};
    for (const ByteSearch search : kSearches) {
      if (!CpuCanSearch(search)) continue;
      for (const std::size_t chunk : {std::size_t{64}, std::size_t{65}, kBlockSize}) {
        LineReader every_line = ReaderOf(bytes, chunk, search);
        LineList list;
        every_line.ForEachLine(list);
        EXPECT_EQ(list.lines, expected) << length << ", " << NameOf(search) << ", " << chunk;

        LineReader gathering = ReaderOf(bytes, chunk, search);
        EXPECT_EQ(GatheredLines(gathering), expected) << length << ", " << NameOf(search);
      }
    }
  }
}

// A log's first 64 KiB choose its line ends: a LF there and no CR, and a
// lone LF ends a line too; a CR there, and the rules above hold exactly.
struct ChoiceCase {
  std::string name;
  std::string bytes;
  std::vector<std::string> lines;
  bool line_feed_ends;
};

void PrintTo(const ChoiceCase& choice, std::ostream* out) { *out << choice.name; }

std::vector<ChoiceCase> ChoiceCases() {
  // NULs count for no line's length, so the first block's last bytes can be
  // anything without a line that grows too long.
  const std::string first_block(kBlockSize - 2, '\0');
  return {
      {"LineFeeds", "A\nB\n", {"A", "B"}, true},
      {"LastLineWithoutEnd", "A\nB", {"A", "B"}, true},
      {"EmptyLines", "\n\nA\n", {"", "", "A"}, true},
      {"NulDropped", "A\0B\nC\n"s, {"AB", "C"}, true},
      {"EofMarkEndsTheData", "A\nB\032C\r\n", {"A", "B"}, true},
      {"CrAfterTheFirstBlockEndsALineToo",
       first_block + "\n\nX\rY\r\nZ\n",
       {"", "", "X", "Y", "Z"},
       true},
      {"CrAnywhereKeepsTheRules", "A\nB\nC\r\n", {"A\nB\nC"}, false},
      {"CrLastInTheFirstBlock", first_block + "\n\r", {"\n\r"}, false},
      {"NoLineEndAtAll", "A\0B"s, {"AB"}, false},
      {"EmptyFile", "", {}, false},
  };
}

class LineEndChoice
    : public ::testing::TestWithParam<std::tuple<ChoiceCase, std::size_t, ByteSearch>> {};

TEST_P(LineEndChoice, FirstBlockChoosesForEveryPath) {
  // Named one by one: a lambda may not capture a structured binding here.
  const ChoiceCase& choice = std::get<0>(GetParam());
  const std::size_t chunk = std::get<1>(GetParam());
  const ByteSearch search = std::get<2>(GetParam());
  if (!CpuCanSearch(search)) GTEST_SKIP() << "this CPU cannot make the search";
  const auto reader = [&] {
    return LineReader(std::make_unique<MemorySource>(choice.bytes, chunk), LineEnds::ChosenAtStart,
                      search);
  };

  LineReader every_line = reader();
  LineList list;
  every_line.ForEachLine(list);
  EXPECT_EQ(list.lines, choice.lines);
  EXPECT_EQ(every_line.LineFeedEndsALine(), choice.line_feed_ends);

  LineReader gathering = reader();
  EXPECT_EQ(GatheredLines(gathering), choice.lines);
}

INSTANTIATE_TEST_SUITE_P(Table, LineEndChoice,
                         ::testing::Combine(::testing::ValuesIn(ChoiceCases()),
                                            ::testing::Values(1, 3, 4097),
                                            ::testing::ValuesIn(kSearches)),
                         [](const ::testing::TestParamInfo<LineEndChoice::ParamType>& param_info) {
                           return std::get<0>(param_info.param).name + "_Chunk" +
                                  std::to_string(std::get<1>(param_info.param)) + "_" +
                                  NameOf(std::get<2>(param_info.param));
                         });

// A source whose read fails after it has handed out some bytes.
class FailingSource : public BlockSource {
 public:
  explicit FailingSource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t ReadBlock(char* into, std::size_t capacity) override {
    if (handed_) throw RuntimeError(ErrorCode::DeviceError);
    handed_ = true;
    const std::size_t count = std::min(capacity, bytes_.size());
    std::memcpy(into, bytes_.data(), count);
    return count;
  }

 private:
  std::string bytes_;
  bool handed_ = false;
};

// A failure while the first 64 KiB are read comes after the lines of the
// bytes read before it, as it would for a later block.
TEST(LineReader, FailureInTheFirstBlockComesAfterItsLines) {
  for (const LineEnds ends : {LineEnds::ChosenAtStart, LineEnds::CarriageReturn}) {
    LineReader reader(std::make_unique<FailingSource>("A\nB\r\nC\r\n"), ends, FastestByteSearch());
    LineList list;
    EXPECT_EQ(RaisedBy([&] { reader.ForEachLine(list); }), ErrorCode::DeviceError);
    EXPECT_EQ(list.lines, (std::vector<std::string>{"A\nB", "C"}));
  }
}

// Files that are not logs keep the rules whatever their start holds.
TEST(LineReader, LineFeedEndsNothingUnlessChosen) {
  LineReader reader = ReaderOf("A\nB\n", kBlockSize);
  LineList list;
  reader.ForEachLine(list);
  EXPECT_EQ(list.lines, std::vector<std::string>{"A\nB\n"});
  EXPECT_FALSE(reader.LineFeedEndsALine());
}

TEST(LineReader, LongestLineAndOneByteMore) {
  const std::string longest(32767, 'x');
  const std::string bytes = longest + "\r\n" + longest + "y\r\n";
  for (const std::size_t chunk : {std::size_t{1000}, kBlockSize}) {
    LineReader every_line = ReaderOf(bytes, chunk);
    LineList list;
    EXPECT_EQ(RaisedBy([&] { every_line.ForEachLine(list); }), ErrorCode::ArgumentOutOfRange);
    EXPECT_EQ(list.lines, std::vector<std::string>{longest});
  }
}

}  // namespace
}  // namespace corvane
