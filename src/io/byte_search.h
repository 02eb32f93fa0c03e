#pragma once

#include <cstddef>
#include <cstdint>

namespace corvane {

// The bytes the line rules look at: CR, LF, NUL and the EOF mark 26. All
// others are ordinary line bytes.
constexpr bool IsSpecialByte(char byte) {
  return byte == '\r' || byte == '\n' || byte == '\0' || byte == '\x1a';
}

// The ways of finding the special bytes of a block. Plain looks at one byte
// at a time and is what the others are tested against; Sse2 and Avx2
// compare 64 bytes at once. The CPU is asked once which of them it has.
enum class ByteSearch { Plain, Sse2, Avx2 };

// Writes the positions of the special bytes of bytes[0, count), in order,
// and returns how many there are. A LF right after a CR is left out: the
// line reader reads it as part of the CR LF line end, and a usual line
// costs one entry instead of two. bytes[0] has no byte before it, so a LF
// there is always listed. It may write up to kSearchSlack entries
// past the last one it counts, so positions needs room for count +
// kSearchSlack.
using ByteSearcher = std::size_t (*)(const char* bytes, std::size_t count,
                                     std::uint32_t* positions);
inline constexpr std::size_t kSearchSlack = 2;

bool CpuCanSearch(ByteSearch search);
ByteSearch FastestByteSearch();
// Call only for a search the CPU can make.
ByteSearcher SearcherFor(ByteSearch search);

}  // namespace corvane
