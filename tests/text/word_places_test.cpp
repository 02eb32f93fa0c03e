#include "text/word_places.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace corvane {
namespace {

constexpr std::array<std::string_view, 3> kFew = {"ring", "dial", "conn"};
constexpr std::array<std::string_view, 8> kFull = {"inco", "outg", "addr", "done",
                                                   "conn", "rece", "seco", "ring"};

template <std::size_t N>
consteval std::array<std::uint32_t, N> WordsOf(const std::array<std::string_view, N>& texts) {
  std::array<std::uint32_t, N> words{};
  for (std::size_t i = 0; i < N; ++i) words[i] = FourByteWord(texts[i]);
  return words;
}

// Every word of a set is found at its place, and a word outside it (one
// byte off, other case, the empty places' 0) is not: for a small set and
// for one that fills all eight places.
template <std::size_t N>
void ExpectHeldExactly(const WordPlaces& places, const std::array<std::string_view, N>& texts) {
  for (const std::string_view text : texts) EXPECT_TRUE(places.Holds(FourByteWord(text))) << text;
  using std::literals::operator""sv;
  for (const std::string_view text :
       {"rinG"sv, "RING"sv, "dian"sv, "xone"sv, "    "sv, "\0\0\0\0"sv}) {
    EXPECT_FALSE(places.Holds(FourByteWord(text))) << text;
  }
  EXPECT_FALSE(places.Holds(0));
}

TEST(WordPlaces, HoldsItsWordsAndNoOther) {
  ExpectHeldExactly(SpreadOverPlaces(WordsOf(kFew)), kFew);
  ExpectHeldExactly(SpreadOverPlaces(WordsOf(kFull)), kFull);
}

}  // namespace
}  // namespace corvane
