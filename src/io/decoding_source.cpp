#include "io/decoding_source.h"

#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "io/interruption.h"

namespace corvane {

DecodingSource::DecodingSource(Compression compression, std::unique_ptr<StreamDecoder> decoder,
                               std::unique_ptr<BlockSource> compressed)
    : compression_(compression),
      decoder_(std::move(decoder)),
      compressed_(std::move(compressed)),
      input_(new (std::nothrow) unsigned char[kInputSize]) {
  if (!input_) throw RuntimeError(ErrorCode::OutOfBufferMemory);
}

std::size_t DecodingSource::ReadBlock(char* into, std::size_t capacity) {
  if (failure_) throw RuntimeError(*failure_);
  DecodeBuffers buffers;
  buffers.out = reinterpret_cast<unsigned char*>(into);
  buffers.out_size = capacity;
  try {
    DecodeInto(buffers, capacity);
  } catch (const RuntimeError& error) {
    // The bytes decoded before the failure go out first.
    if (buffers.out_size == capacity) throw;
    failure_ = error;
  }
  return capacity - buffers.out_size;
}

// Until some bytes come out: a header, an empty stream or a skippable frame
// gives none. A small file may decode to gigabytes, so a noted signal is
// looked at on every round, not only when compressed bytes are read.
void DecodingSource::DecodeInto(DecodeBuffers& buffers, std::size_t capacity) {
  while (buffers.out_size == capacity && !ended_) {
    StopIfInterrupted();
    if (between_streams_) {
      if (!AnotherStreamFollows()) {
        ended_ = true;
        return;
      }
      between_streams_ = false;
    }
    // A decoder that filled the last block may hold more: it gives that out
    // first, with no new input, so that a failure the new input brings
    // cannot take those bytes with it.
    const bool flushing = may_hold_output_;
    // The compressed bytes may end only where a stream ends.
    if (!flushing && begin_ == end_ && !FillInput()) {
      throw RuntimeError(ErrorCode::DeviceError, {.reason = CutShortOf(compression_)});
    }
    buffers.in = input_.get() + begin_;
    buffers.in_size = flushing ? 0 : end_ - begin_;
    const std::size_t offered = buffers.in_size;
    const std::size_t room = buffers.out_size;
    between_streams_ = decoder_->Decode(buffers);
    const bool stuck = buffers.in_size == offered && buffers.out_size == room;
    begin_ += offered - buffers.in_size;
    may_hold_output_ = buffers.out_size == 0;
    // A library that neither takes nor gives a byte would be asked forever.
    if (stuck && !flushing && !between_streams_) {
      throw RuntimeError(ErrorCode::DeviceError, {.reason = DamagedDataOf(compression_)});
    }
  }
}

// Reads on behind the bytes not yet decoded, until the block is full or
// the data ends; false when no more came. A pipe's bytes are gathered into
// the blocks a file's reads give, because where a library notices damage
// depends on how much input each call offers it: the same bytes then give
// the same rows and the same error, however the pipe hands them out.
bool DecodingSource::FillInput() {
  if (begin_ > 0) {
    std::memmove(input_.get(), input_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  const std::size_t before = end_;
  while (end_ < kInputSize && !compressed_ended_) {
    const std::size_t count =
        compressed_->ReadBlock(reinterpret_cast<char*>(input_.get() + end_), kInputSize - end_);
    compressed_ended_ = count == 0;
    end_ += count;
  }
  return end_ > before;
}

// After a stream: false at the end of the data, true when another stream
// of the same compression begins; anything else is trailing data.
bool DecodingSource::AnotherStreamFollows() {
  for (;;) {
    if (AllowsZeroPadding(compression_)) {
      while (begin_ < end_ && input_[begin_] == 0) ++begin_;
    }
    const std::string_view waiting(reinterpret_cast<const char*>(input_.get() + begin_),
                                   end_ - begin_);
    if (!waiting.empty()) {
      const std::optional<Compression> next = CompressionOf(waiting);
      if (next == compression_) return true;
      if (next) throw RuntimeError(ErrorCode::DeviceError, {.reason = FailureReason::TrailingData});
    }
    // Too few bytes to tell yet.
    if (!FillInput()) {
      if (waiting.empty()) return false;
      throw RuntimeError(ErrorCode::DeviceError, {.reason = FailureReason::TrailingData});
    }
  }
}

}  // namespace corvane
