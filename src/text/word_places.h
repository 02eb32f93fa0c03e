#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvane {

// Four bytes as one number, in the machine's own order, so that a text's
// first four bytes are compared with a word by one test.
constexpr std::uint32_t FourByteWord(std::string_view four) {
  return std::bit_cast<std::uint32_t>(std::array<char, 4>{four[0], four[1], four[2], four[3]});
}

// A few distinct words, none 0, each at its own one of eight places that a
// multiply picks: whether a word is one of them takes one comparison with
// the one word it could be, and no branch. The multiplier is searched for
// while compiling, so a set that cannot be spread does not build.
struct WordPlaces {
  std::uint32_t multiplier = 0;
  std::array<std::uint32_t, 8> words{};  // 0 at an empty place

  static constexpr std::size_t PlaceOf(std::uint32_t word, std::uint32_t multiplier) {
    return (word * multiplier) >> 29;
  }
  constexpr bool Holds(std::uint32_t word) const {
    return words[PlaceOf(word, multiplier)] == word;
  }
};

template <std::size_t N>
consteval WordPlaces SpreadOverPlaces(const std::array<std::uint32_t, N>& kinds) {
  static_assert(N >= 1 && N <= 8);
  for (std::uint32_t multiplier = 1;; multiplier += 2) {
    WordPlaces places{multiplier, {}};
    bool apart = true;
    for (const std::uint32_t kind : kinds) {
      std::uint32_t& place = places.words[WordPlaces::PlaceOf(kind, multiplier)];
      apart = apart && place == 0;
      place = kind;
    }
    if (apart) return places;
  }
}

}  // namespace corvane
