/*
 * Decompresses gzip members for a caller that owns both buffers. Each Decode call lends zlib what
 * is left of them, then moves the caller's pointers and sizes past the bytes used and written. A
 * true return means a member has just ended and the stream is reset for another; false means to
 * call again with more input or room. Only the z_stream carries over between calls.
 */
#include "io/gzip_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace corvane {

namespace {

// Sixteen on top of the window size: gzip members only, never bare zlib data.
constexpr int kGzipOnly = 16 + MAX_WBITS;

class GzipDecoder : public StreamDecoder {
 public:
  GzipDecoder() {
    if (inflateInit2(&stream_, kGzipOnly) != Z_OK) throw RuntimeError(ErrorCode::OutOfBufferMemory);
  }
  ~GzipDecoder() override { inflateEnd(&stream_); }
  GzipDecoder(const GzipDecoder&) = delete;
  GzipDecoder& operator=(const GzipDecoder&) = delete;

  bool Decode(DecodeBuffers& buffers) override {
    // zlib counts in uInt, so a larger buffer is offered in part; the steps below subtract from
    // the clamped size, which leaves the rest for a later call.
    const auto in_size = static_cast<uInt>(std::min<std::size_t>(buffers.in_size, UINT_MAX));
    const auto out_size = static_cast<uInt>(std::min<std::size_t>(buffers.out_size, UINT_MAX));
    stream_.next_in = const_cast<Bytef*>(buffers.in);
    stream_.avail_in = in_size;
    stream_.next_out = buffers.out;
    stream_.avail_out = out_size;
    const int result = inflate(&stream_, Z_NO_FLUSH);
    buffers.in += in_size - stream_.avail_in;
    buffers.in_size -= in_size - stream_.avail_in;
    buffers.out += out_size - stream_.avail_out;
    buffers.out_size -= out_size - stream_.avail_out;
    switch (result) {
      case Z_STREAM_END:
        if (inflateReset(&stream_) != Z_OK) break;
        return true;
      case Z_OK:
      case Z_BUF_ERROR:  // no progress this time; not an error of the data
        return false;
      case Z_MEM_ERROR:
        throw RuntimeError(ErrorCode::OutOfBufferMemory);
      default:
        break;
    }
    throw RuntimeError(ErrorCode::DeviceError, {.reason = FailureReason::DamagedGzipData});
  }

 private:
  z_stream stream_{};
};

}  // namespace

std::unique_ptr<StreamDecoder> MakeGzipDecoder() { return std::make_unique<GzipDecoder>(); }

}  // namespace corvane
