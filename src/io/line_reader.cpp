#include "io/line_reader.h"

#include <new>

#include "text/runtime_error.h"

namespace corvane {

LineReader::LineReader(std::unique_ptr<BlockSource> source)
    : LineReader(std::move(source), FastestByteSearch()) {}

LineReader::LineReader(std::unique_ptr<BlockSource> source, ByteSearch search)
    : source_(std::move(source)),
      block_(new (std::nothrow) char[kBlockSize]),
      specials_(new (std::nothrow) std::uint32_t[kBlockSize + 1 + kSearchSlack]),
      search_(SearcherFor(search)) {
  if (!block_ || !specials_) throw RuntimeError(ErrorCode::OutOfBufferMemory);
  specials_[0] = 0;
}

// Reads the next block and finds its special bytes; false once the data
// has ended.
bool LineReader::Refill() {
  if (!more_data_) return false;
  fill_ = source_->ReadBlock(block_.get(), kBlockSize);
  position_ = 0;
  const std::size_t found = search_(block_.get(), fill_, specials_.get());
  specials_[found] = static_cast<std::uint32_t>(fill_);
  next_special_ = 0;
  if (fill_ == 0) more_data_ = false;
  return fill_ > 0;
}

int LineReader::PeekByteAfterRefill() {
  if (!more_data_) return -1;
  if (position_ == fill_ && !Refill()) return -1;
  const char byte = block_[position_];
  if (byte == kEndOfFileMark) {
    more_data_ = false;
    return -1;
  }
  return static_cast<unsigned char>(byte);
}

namespace {

void AppendToLine(std::string& line, const char* bytes, std::size_t count) {
  // Checked before appending, so an endless line never grows past the limit.
  if (count > static_cast<std::size_t>(kMaxTextLength) - line.size())
    throw RuntimeError(ErrorCode::ArgumentOutOfRange, {.reason = FailureReason::LineTooLong});
  line.append(bytes, count);
}

}  // namespace

void LineReader::GatherLine(std::string& line) {
  line.clear();
  if (PeekByte() < 0) throw RuntimeError(ErrorCode::InputPastEnd);
  ++lines_read_;
  // A CR right after a LF belongs to the line instead of ending it.
  bool after_line_feed = false;
  for (;;) {
    if (position_ == fill_ && !Refill()) return;
    const std::size_t special = NextSpecialByte(position_);
    if (special != position_) {
      AppendToLine(line, block_.get() + position_, special - position_);
      position_ = special;
      after_line_feed = false;
      if (special == fill_) continue;
    }
    switch (block_[special]) {
      case '\0':
        ++position_;
        after_line_feed = false;
        break;
      case kEndOfFileMark:
        more_data_ = false;
        return;
      case '\n':
        AppendToLine(line, "\n", 1);
        ++position_;
        after_line_feed = true;
        break;
      default:  // '\r'
        ++position_;
        if (after_line_feed) {
          AppendToLine(line, "\r", 1);
          // A LF right after this CR is no entry of the search's list.
          after_line_feed = position_ < fill_ && block_[position_] == '\n';
          if (after_line_feed) {
            AppendToLine(line, "\n", 1);
            ++position_;
          }
          break;
        }
        if (PeekByte() == '\n') ++position_;
        return;
    }
  }
}

}  // namespace corvane
