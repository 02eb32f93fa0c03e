#include "io/line_reader.h"

#include <cstring>
#include <new>

#include "text/runtime_error.h"

namespace corvane {

LineReader::LineReader(std::unique_ptr<BlockSource> source, LineEnds ends)
    : LineReader(std::move(source), ends, FastestByteSearch()) {}

LineReader::LineReader(std::unique_ptr<BlockSource> source, LineEnds ends, ByteSearch search)
    : source_(std::move(source)),
      choose_line_ends_(ends == LineEnds::ChosenAtStart),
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
  if (choose_line_ends_) {
    fill_ = ReadFirstBlock();
    if (fill_ == 0 && failure_) throw RuntimeError(*failure_);
  } else if (failure_) {
    throw RuntimeError(*failure_);
  } else {
    fill_ = source_ended_ ? 0 : source_->ReadBlock(block_.get(), kBlockSize);
  }
  position_ = 0;
  const std::size_t found = search_(block_.get(), fill_, specials_.get());
  specials_[found] = static_cast<std::uint32_t>(fill_);
  next_special_ = 0;
  if (choose_line_ends_) ChooseLineEnds();
  if (fill_ == 0) more_data_ = false;
  return fill_ > 0;
}

// The whole first 64 KiB, however few bytes a pipe hands out at a time,
// so that the choice of line ends does not depend on how they came; the
// bytes after a 26 are never handed out, so they need not be waited for.
// A read that fails on the way (a damaged stream, a signal) is held: the
// lines of the bytes read before it are handed out first, as a later
// block's are, and the failure is raised when they are used up.
std::size_t LineReader::ReadFirstBlock() {
  std::size_t filled = 0;
  try {
    while (filled < kBlockSize) {
      const std::size_t count = source_->ReadBlock(block_.get() + filled, kBlockSize - filled);
      if (count == 0) {
        source_ended_ = true;
        break;
      }
      filled += count;
      if (std::memchr(block_.get() + filled - count, kEndOfFileMark, count) != nullptr) break;
    }
  } catch (const RuntimeError& failure) {
    failure_ = failure;
  }
  return filled;
}

// A LF before the first 26 and no CR: a lone LF ends a line from here on.
void LineReader::ChooseLineEnds() {
  choose_line_ends_ = false;
  bool line_feed = false;
  for (std::size_t entry = 0; specials_[entry] < fill_; ++entry) {
    const char byte = block_[specials_[entry]];
    if (byte == '\r') return;
    if (byte == kEndOfFileMark) break;
    line_feed = line_feed || byte == '\n';
  }
  line_feed_ends_ = line_feed;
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
        if (LineFeedEndsALine()) {
          ++position_;
          return;
        }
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
