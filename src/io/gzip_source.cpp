#include "io/gzip_source.h"

#include <algorithm>
#include <climits>
#include <new>
#include <utility>

#include "text/runtime_error.h"

namespace corvane {

namespace {

// Sixteen on top of the window size: gzip members only, never bare zlib data.
constexpr int kGzipOnly = 16 + MAX_WBITS;

}  // namespace

GzipSource::GzipSource(std::unique_ptr<BlockSource> compressed)
    : compressed_(std::move(compressed)), input_(new (std::nothrow) unsigned char[kInputSize]) {
  if (!input_) throw RuntimeError(ErrorCode::OutOfBufferMemory);
  if (zlib_.InflateInit2(&stream_, kGzipOnly) != Z_OK)
    throw RuntimeError(ErrorCode::OutOfBufferMemory);
}

GzipSource::~GzipSource() { zlib_.inflate_end(&stream_); }

bool GzipSource::FillInput() {
  const std::size_t count =
      compressed_->ReadBlock(reinterpret_cast<char*>(input_.get()), kInputSize);
  stream_.next_in = input_.get();
  stream_.avail_in = static_cast<uInt>(count);
  return count > 0;
}

std::size_t GzipSource::ReadBlock(char* into, std::size_t capacity) {
  if (ended_) return 0;
  const auto room = static_cast<uInt>(std::min<std::size_t>(capacity, UINT_MAX));
  stream_.next_out = reinterpret_cast<Bytef*>(into);
  stream_.avail_out = room;
  // Until some bytes come out: a member's header or an empty member gives
  // none.
  while (stream_.avail_out == room) {
    if (stream_.avail_in == 0 && !FillInput()) {
      // The compressed bytes may end only where a member ends.
      if (!between_members_) {
        throw RuntimeError(ErrorCode::DeviceError, {.reason = FailureReason::GzipDataCutShort});
      }
      ended_ = true;
      break;
    }
    between_members_ = false;
    const int result = zlib_.inflate_some(&stream_, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      // Whatever follows a member must be another member.
      if (zlib_.inflate_reset(&stream_) != Z_OK) {
        throw RuntimeError(ErrorCode::DeviceError, {.reason = FailureReason::DamagedGzipData});
      }
      between_members_ = true;
    } else if (result == Z_MEM_ERROR) {
      throw RuntimeError(ErrorCode::OutOfBufferMemory);
    } else if (result != Z_OK) {
      throw RuntimeError(ErrorCode::DeviceError, {.reason = FailureReason::DamagedGzipData});
    }
  }
  return room - stream_.avail_out;
}

}  // namespace corvane
