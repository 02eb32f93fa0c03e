#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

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

}  // namespace corvane
