#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "io/block_source.h"
#include "text/text.h"

namespace corvane {

// Blocks in, lines out. A line ends with CR or CR LF; a LF never ends one
// (a CR right after it belongs to the line too), NUL is dropped and byte 26
// ends the data. Knows nothing of what a line means.
class LineReader {
 public:
  static constexpr std::size_t kBlockSize = std::size_t{64} * 1024;

  // Raises 7 when there is no memory for the block.
  explicit LineReader(std::unique_ptr<BlockSource> source);

  // True when the next line would find no byte at all.
  bool AtEnd() { return PeekByte() < 0; }

  // The next line without its line end, valid until the next call. The
  // common line is handed out where it stands in the block; the rest are
  // gathered. Call only when AtEnd is false.
  std::string_view NextLine() {
    const char* begin = block_.get() + position_;
    const char* end = block_.get() + fill_;
    const char* special = FindSpecialByte(begin, end);
    const auto length = static_cast<std::size_t>(special - begin);
    // A CR that is the block's last byte may be followed by a LF in the
    // next block, which only the gathering path looks at.
    if (special + 1 < end && *special == '\r' && length <= kMaxLineLength) {
      position_ += length + 1;
      if (special[1] == '\n') ++position_;
      return {begin, length};
    }
    GatherLine(gathered_);
    return gathered_;
  }

  // The plain form of the line rules, byte run by byte run, into the
  // caller's text. Raises 62 at the end of the data and 5 past 32767 bytes.
  void GatherLine(std::string& line);

 private:
  static constexpr auto kMaxLineLength = static_cast<std::size_t>(kMaxTextLength);
  static constexpr char kEndOfFileMark = '\x1a';

  // The next byte without taking it; -1 at the end of the data. Asked before
  // every line, so the common case, a byte waiting in the block, is inline.
  int PeekByte() {
    if (position_ < fill_ && more_data_) {
      const char byte = block_[position_];
      if (byte != kEndOfFileMark) return static_cast<unsigned char>(byte);
    }
    return PeekByteAfterRefill();
  }
  int PeekByteAfterRefill();
  bool Refill();
  static bool IsSpecialByte(char byte) {
    return byte == '\r' || byte == '\n' || byte == '\0' || byte == kEndOfFileMark;
  }
  static const char* FindSpecialByte(const char* begin, const char* end);

  std::unique_ptr<BlockSource> source_;
  std::unique_ptr<char[]> block_;
  std::size_t position_ = 0;
  std::size_t fill_ = 0;
  // False once the source is exhausted or the EOF mark is reached; the
  // mark stays unread and nothing after it is ever handed out.
  bool more_data_ = true;
  // Where a line that cannot be handed out in place is gathered.
  std::string gathered_;
};

// Inline, for the scan's loop: this is where reading spends its time.
// The first CR, LF, NUL or EOF mark in [begin, end), or end. Log lines are
// long runs of ordinary bytes, so this scan is where reading spends its time.
inline const char* LineReader::FindSpecialByte(const char* begin, const char* end) {
  const char* at = begin;
#if defined(__SSE2__)
  // All four special bytes are at most 26: one unsigned comparison finds the
  // candidates, and the rare other control byte (a tab) is told apart after.
  const __m128i highest_special = _mm_set1_epi8(kEndOfFileMark);
  while (end - at >= 32) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16));
    const auto first_bits = static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(first, highest_special), first)));
    const auto second_bits = static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(second, highest_special), second)));
    for (std::uint32_t candidates = first_bits | (second_bits << 16); candidates != 0;
         candidates &= candidates - 1) {
      const char* candidate = at + __builtin_ctz(candidates);
      if (IsSpecialByte(*candidate)) return candidate;
    }
    at += 32;
  }
#endif
  while (at < end && !IsSpecialByte(*at)) ++at;
  return at;
}

}  // namespace corvane
