#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "io/block_source.h"
#include "io/byte_search.h"
#include "text/runtime_error.h"
#include "text/text.h"

namespace corvane {

// How a file's lines end. CarriageReturn: CR or CR LF ends a line, a LF
// never does. ChosenAtStart: a log's first 64 KiB decide: a LF there and
// no CR, and a lone LF ends a line too (a log written on Linux, or one
// whose CRs were stripped); otherwise as CarriageReturn.
enum class LineEnds { CarriageReturn, ChosenAtStart };

// Blocks in, lines out. A line ends with CR or CR LF; a LF never ends one
// (a CR right after it belongs to the line too), unless the line ends were
// chosen as a lone LF's. NUL is dropped and byte 26 ends the data. Knows
// nothing of what a line means.
class LineReader {
 public:
  // Raises 7 when there is no memory for the block. The search is the
  // CPU's fastest unless a test asks for another.
  explicit LineReader(std::unique_ptr<BlockSource> source,
                      LineEnds ends = LineEnds::CarriageReturn);
  LineReader(std::unique_ptr<BlockSource> source, LineEnds ends, ByteSearch search);

  // Whether a lone LF ends a line; known once the first block is read.
  bool LineFeedEndsALine() const { return line_feed_ends_; }

  // True when the next line would find no byte at all.
  bool AtEnd() { return PeekByte() < 0; }

  // The lines handed out so far, the one being handed out included: while
  // a visitor treats a line, its number in the file.
  std::uint64_t LinesRead() const { return lines_read_; }

  // Hands every line from here to the end of the data to
  // visitor.LineRead(std::string_view), the lines that GatherLine would
  // give. The common line is handed out where it stands in the block; the
  // rest are gathered. The line is valid for the call only.
  template <class Visitor>
  void ForEachLine(Visitor& visitor) {
    while (!AtEnd()) {
      const std::size_t handed = LineFeedEndsALine() ? HandOutLinesInPlace<true>(visitor)
                                                     : HandOutLinesInPlace<false>(visitor);
      if (handed == 0) {
        GatherLine(gathered_);
        visitor.LineRead(std::string_view(gathered_));
      }
    }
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
  std::size_t ReadFirstBlock();
  void ChooseLineEnds();

  // Where the first listed byte at or after from stands in the block, or
  // fill_: a CR, NUL or EOF mark, or a LF that does not follow a CR (that
  // one is read as part of its line end). Positions only move forward, so
  // the search's list is walked once per block, from entry on; the entry
  // behind its last is fill_.
  std::size_t SpecialFrom(std::size_t from, std::size_t& entry) const {
    while (specials_[entry] < from) ++entry;
    return specials_[entry];
  }
  std::size_t NextSpecialByte(std::size_t from) { return SpecialFrom(from, next_special_); }

  // A line from start whose first special byte stands at end can be handed
  // out in place when that byte ends a line (a CR, or a LF when a lone LF
  // does) and the byte after it is in the block too (it may be the LF of a
  // CR LF). Any other line, and the one that reaches the block's edge, is
  // gathered. Each rule has its own copy of the walk, so that a log of CR
  // LF lines pays nothing for the other. A special byte is CR, LF, NUL or
  // 26: masked by 0xF8, CR and LF alone give 0x08.
  template <bool kLineFeedEnds>
  bool EndsInPlace(std::size_t start, std::size_t end) const {
    if constexpr (kLineFeedEnds) {
      return end + 1 < fill_ && (block_[end] & kEitherLineEndMask) == kEitherLineEndBits &&
             end - start <= kMaxLineLength;
    } else {
      return end + 1 < fill_ && block_[end] == '\r' && end - start <= kMaxLineLength;
    }
  }
  // The bytes of the line end at end: 2 for CR LF, else 1. The CR is an
  // entry of the search's list, the LF after it is not.
  template <bool kLineFeedEnds>
  std::size_t LineEndLength(std::size_t at) const {
    if constexpr (kLineFeedEnds) {
      std::uint16_t pair;
      std::memcpy(&pair, block_.get() + at, sizeof pair);
      return pair == kCrLfPair ? 2 : 1;
    } else {
      return block_[at + 1] == '\n' ? 2 : 1;
    }
  }

  // The lines that end in place from here on, handed out one after another
  // with no other test between them; how many there were. The walk keeps
  // its place in locals, so that no line waits for the one before to be
  // stored and read back; the reader's place is set when the walk stops,
  // and behind the line the visitor had when the visitor raises.
  template <bool kLineFeedEnds, class Visitor>
  std::size_t HandOutLinesInPlace(Visitor& visitor) {
    std::size_t handed = 0;
    std::size_t start = position_;
    std::size_t entry = next_special_;
    try {
      std::size_t end = SpecialFrom(start, entry);
      for (;;) {
        if (!EndsInPlace<kLineFeedEnds>(start, end)) break;
        const std::string_view line(block_.get() + start, end - start);
        start = end + LineEndLength<kLineFeedEnds>(end);
        // The list holds no LF of a CR LF, so the entry after the CR is the
        // first at or after the next line's start.
        end = specials_[++entry];
        ++handed;
        visitor.LineRead(line);
      }
    } catch (...) {
      position_ = start;
      next_special_ = entry;
      lines_read_ += handed;
      throw;
    }
    position_ = start;
    next_special_ = entry;
    lines_read_ += handed;
    return handed;
  }

  static constexpr char kEitherLineEndMask = '\xf8';
  static constexpr char kEitherLineEndBits = '\n' & kEitherLineEndMask;
  static constexpr auto kCrLfPair = std::bit_cast<std::uint16_t>(std::array<char, 2>{'\r', '\n'});
  static_assert(('\r' & kEitherLineEndMask) == ('\n' & kEitherLineEndMask));
  static_assert((0 & kEitherLineEndMask) != ('\n' & kEitherLineEndMask));
  static_assert(('\x1a' & kEitherLineEndMask) != ('\n' & kEitherLineEndMask));

  std::unique_ptr<BlockSource> source_;
  // Whether the first block still has to choose the line ends, and then
  // whether a lone LF ends a line.
  bool choose_line_ends_;
  bool line_feed_ends_ = false;
  // Set when the source has said it has no more: it is not asked again
  // (a terminal would wait for another end of input).
  bool source_ended_ = false;
  // A failure while the first block was read, raised once its bytes are
  // used up (see ReadFirstBlock).
  std::optional<RuntimeError> failure_;
  std::unique_ptr<char[]> block_;
  // Where the special bytes of block_[0, fill_) stand, in order, and then
  // fill_; renewed by Refill. next_special_ is the first entry not passed.
  std::unique_ptr<std::uint32_t[]> specials_;
  std::size_t next_special_ = 0;
  ByteSearcher search_;
  std::size_t position_ = 0;
  std::size_t fill_ = 0;
  // False once the source is exhausted or the EOF mark is reached; the
  // mark stays unread and nothing after it is ever handed out.
  bool more_data_ = true;
  // Where a line that cannot be handed out in place is gathered.
  std::string gathered_;
  std::uint64_t lines_read_ = 0;
};

}  // namespace corvane
