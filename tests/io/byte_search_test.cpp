/*
 * Checks the searches that list the positions of NUL, LF, CR and byte 26, leaving out a LF right
 * after a CR. The plain search is pinned to positions written out by hand, and the SSE2 and AVX2
 * ones are then compared with it on generated bytes of many lengths, densities and alignments.
 * Each search runs through one helper that sizes the position buffer. A search the CPU cannot make
 * is skipped, so a pass on one machine may not cover them all.
 */
#include "io/byte_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace corvane {
namespace {

std::vector<std::uint32_t> SpecialsOf(ByteSearch search, const std::string& bytes) {
  // Room for one position per byte plus the slack the search asks for. The search returns how many
  // it listed, and the resize cuts the rest off.
  std::vector<std::uint32_t> positions(bytes.size() + kSearchSlack);
  positions.resize(SearcherFor(search)(bytes.data(), bytes.size(), positions.data()));
  return positions;
}

// Bytes in which every special byte, and the bytes next to them in value,
// turn up at every place of a word: dense, sparse, or not at all.
std::string MixedBytes(std::size_t size, std::uint32_t seed, unsigned special_in) {
  static const char kSpecial[] = {'\r', '\n', '\0', '\x1a'};
  // Among these are special bytes with the top bit set (0x80, 0x8d, 0x9a) or with 0x20 added
  // (0x20, 0x2d, 0x3a), which a comparison of only some bits would mistake for special ones.
  static const char kOrdinary[] = {'a',    ' ',    '\t',   '\x0b', '\x0c', '\x0e', '\x19', '\x1b',
                                   '\x80', '\x8d', '\x9a', '\xff', '\x2d', '\x3a', '\x20'};
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) {
    seed = seed * 1103515245u + 12345u;
    // The upper half is used because the low bits of such a generator repeat quickly. With
    // special_in 7, a draw of 21 is a multiple and gives kSpecial[3], while 22 gives kOrdinary[7].
    // Draws stay below 65536, so with 100000 only a draw of 0 is special. special_in must not be
    // 0.
    const unsigned draw = seed >> 16;
    bytes += draw % special_in == 0 ? kSpecial[draw / special_in % 4]
                                    : kOrdinary[draw % sizeof kOrdinary];
  }
  return bytes;
}

class ByteSearchAgreesWithThePlainOne : public ::testing::TestWithParam<ByteSearch> {};

TEST_P(ByteSearchAgreesWithThePlainOne, OnEveryLengthAndDensity) {
  const ByteSearch search = GetParam();
  if (!CpuCanSearch(search)) GTEST_SKIP() << "this CPU cannot make the search";
  for (const unsigned special_in : {1u, 2u, 7u, 40u, 100000u}) {
    // Covers empty input, input shorter than a vector register, and the different tails left after
    // whole registers.
    for (std::size_t size = 0; size <= 300; ++size) {
      const std::string bytes = MixedBytes(size, static_cast<std::uint32_t>(size), special_in);
      EXPECT_EQ(SpecialsOf(search, bytes), SpecialsOf(ByteSearch::Plain, bytes))
          << "size " << size << ", one special byte in " << special_in;
    }
  }
}

TEST_P(ByteSearchAgreesWithThePlainOne, OnAWholeBlock) {
  const ByteSearch search = GetParam();
  if (!CpuCanSearch(search)) GTEST_SKIP() << "this CPU cannot make the search";
  for (const unsigned special_in : {1u, 3u, 30u}) {
    const std::string bytes = MixedBytes(std::size_t{64} * 1024, special_in, special_in);
    EXPECT_EQ(SpecialsOf(search, bytes), SpecialsOf(ByteSearch::Plain, bytes)) << special_in;
  }
}

TEST_P(ByteSearchAgreesWithThePlainOne, OnEveryByteValueAtEveryPlaceOfAWord) {
  const ByteSearch search = GetParam();
  if (!CpuCanSearch(search)) GTEST_SKIP() << "this CPU cannot make the search";
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  // 64 shifts bring each byte value to each offset within 64 bytes.
  for (std::size_t shift = 0; shift < 64; ++shift) {
    const std::string bytes = std::string(shift, 'a') + every_byte + every_byte;
    EXPECT_EQ(SpecialsOf(search, bytes), SpecialsOf(ByteSearch::Plain, bytes)) << shift;
  }
}

INSTANTIATE_TEST_SUITE_P(Searches, ByteSearchAgreesWithThePlainOne,
                         ::testing::Values(ByteSearch::Sse2, ByteSearch::Avx2),
                         [](const ::testing::TestParamInfo<ByteSearch>& param_info) {
                           // A further search needs a name of its own here, as gtest refuses
                           // duplicate names.
                           return param_info.param == ByteSearch::Sse2 ? "Sse2" : "Avx2";
                         });

TEST(ByteSearch, PlainSearchFindsExactlyTheFourBytes) {
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  EXPECT_EQ(SpecialsOf(ByteSearch::Plain, every_byte), (std::vector<std::uint32_t>{0, 10, 13, 26}));
}

// Each case at every place around the first two words, so that its pairs
// fall on a word's edge too (and the first byte has no byte before it).
TEST(ByteSearch, LeavesOutTheLfRightAfterACrOnly) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::uint32_t> listed;
  };
  // Positions are those before shifting. In CrCrLfLf the LF at 2 follows a CR and is left out,
  // while the one at 3 follows a LF and is listed.
  const Case cases[] = {
      {"CrLf", "a\r\nb", {1}},
      {"LfCr", "a\n\rb", {1, 2}},
      {"LfCrLf", "a\n\r\nb", {1, 2}},
      {"CrCrLfLf", "\r\r\n\n", {0, 1, 3}},
      {"NulLf", std::string("\0\n", 2), {0, 1}},
      {"MarkLf", "\032\n", {0, 1}},
      {"CrLfAtTheEnd", "ab\r\n", {2}},
  };
  for (const Case& search_case : cases) {
    // At shift 62, CrLf has its CR at 63 and its LF at 64, so the pair straddles a 64-byte edge.
    for (std::size_t shift = 0; shift <= 140; ++shift) {
      std::vector<std::uint32_t> expected = search_case.listed;
      for (std::uint32_t& place : expected) place += static_cast<std::uint32_t>(shift);
      const std::string bytes = std::string(shift, 'a') + search_case.bytes;
      for (const ByteSearch search : {ByteSearch::Plain, ByteSearch::Sse2, ByteSearch::Avx2}) {
        if (!CpuCanSearch(search)) continue;
        EXPECT_EQ(SpecialsOf(search, bytes), expected)
            << search_case.name << ", shifted by " << shift << ", search " << int(search);
      }
    }
  }
  // No case above begins with a LF, so shift 0 does not cover this.
  EXPECT_EQ(SpecialsOf(ByteSearch::Plain, "\nA"), std::vector<std::uint32_t>{0})
      << "a LF that opens the bytes is listed";
}

TEST(ByteSearch, TheFastestIsOneTheCpuCanMake) {
  EXPECT_TRUE(CpuCanSearch(FastestByteSearch()));
  EXPECT_TRUE(CpuCanSearch(ByteSearch::Plain));
}

}  // namespace
}  // namespace corvane
