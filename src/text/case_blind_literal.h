#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace corvane {

// Words given in upper case, for comparing with a text the case of a to z
// aside. They are compared eight bytes at a time: a letter's byte is
// folded by OR 0x20, which is exact for letters, and any other is compared
// as it stands.
template <std::size_t N>
struct UpperWords {
  static constexpr std::size_t kSize = N - 1;
  static_assert(kSize >= 1 && kSize <= 16);
  // Implicit, so that a literal can be the template argument.
  consteval UpperWords(const char (&upper)[N]) {
    for (std::size_t i = 0; i < kSize; ++i) bytes[i] = upper[i];
  }
  constexpr std::string_view View() const { return {bytes, kSize}; }
  char bytes[kSize] = {};
};

namespace case_blind {

// The eight bytes of the words from first on (zero past their end): as
// they stand, as the OR that folds the letters among them, or as the AND
// that keeps as many bytes of a text as there are words.
enum class WordBytes { Lowered, FoldMask, KeepMask };
template <UpperWords kWords>
consteval std::uint64_t EightBytes(std::size_t first, WordBytes which) {
  std::array<char, 8> eight{};
  for (std::size_t i = 0; i < 8 && first + i < kWords.kSize; ++i) {
    const char byte = kWords.bytes[first + i];
    const char fold = byte >= 'A' && byte <= 'Z' ? ' ' : '\0';
    switch (which) {
      case WordBytes::Lowered:
        eight[i] = static_cast<char>(byte | fold);
        break;
      case WordBytes::FoldMask:
        eight[i] = fold;
        break;
      case WordBytes::KeepMask:
        eight[i] = '\xff';
        break;
    }
  }
  return std::bit_cast<std::uint64_t>(eight);
}

// Where the text has eight bytes from first on, they are read at once (a
// narrower copy into a word on the stack would make the CPU wait for it).
template <UpperWords kWords, std::size_t kFirst>
bool EightMatch(std::string_view text) {
  constexpr std::size_t kCount = kWords.kSize - kFirst < 8 ? kWords.kSize - kFirst : 8;
  std::uint64_t eight = 0;
  if (text.size() >= kFirst + 8) {
    std::memcpy(&eight, text.data() + kFirst, 8);
    eight &= EightBytes<kWords>(kFirst, WordBytes::KeepMask);
  } else {
    std::memcpy(&eight, text.data() + kFirst, kCount);
  }
  return (eight | EightBytes<kWords>(kFirst, WordBytes::FoldMask)) ==
         EightBytes<kWords>(kFirst, WordBytes::Lowered);
}

}  // namespace case_blind

// True when the text begins with the words, the case of a to z aside: what
// StartsWithIgnoringCase says, with the words' bytes folded at compile time.
template <UpperWords kWords>
bool BeginsWith(std::string_view text) {
  if (text.size() < kWords.kSize) return false;
  const bool first_eight = case_blind::EightMatch<kWords, 0>(text);
  if constexpr (kWords.kSize <= 8) return first_eight;
  constexpr std::size_t kLastEight = kWords.kSize > 8 ? kWords.kSize - 8 : 0;
  return first_eight && case_blind::EightMatch<kWords, kLastEight>(text);
}

}  // namespace corvane
