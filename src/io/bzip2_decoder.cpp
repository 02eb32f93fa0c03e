/*
 * Decodes bzip2 data through one bz_stream, which keeps the library's state from call to call.
 * Each Decode lends it the caller's buffers, then reports how far both moved. At a stream's end
 * the state is freed and started again, ready for the next call.
 */
#include "io/bzip2_decoder.h"

#include <bzlib.h>

#include <algorithm>
#include <climits>

namespace corvane {

namespace {

class Bzip2Decoder : public StreamDecoder {
 public:
  Bzip2Decoder() { Start(); }
  ~Bzip2Decoder() override { BZ2_bzDecompressEnd(&stream_); }
  // libbz2's state points back to its bz_stream, so a copy could not go on decoding.
  Bzip2Decoder(const Bzip2Decoder&) = delete;
  Bzip2Decoder& operator=(const Bzip2Decoder&) = delete;

  bool Decode(DecodeBuffers& buffers) override {
    // libbz2 counts in unsigned int; anything beyond UINT_MAX waits for a later call.
    const auto in_size = static_cast<unsigned>(std::min<std::size_t>(buffers.in_size, UINT_MAX));
    const auto out_size = static_cast<unsigned>(std::min<std::size_t>(buffers.out_size, UINT_MAX));
    // libbz2 never writes through next_in.
    stream_.next_in = const_cast<char*>(reinterpret_cast<const char*>(buffers.in));
    stream_.avail_in = in_size;
    stream_.next_out = reinterpret_cast<char*>(buffers.out);
    stream_.avail_out = out_size;
    const int result = BZ2_bzDecompress(&stream_);
    // Moved on before the result is checked, so bytes decoded ahead of an error still count.
    buffers.in += in_size - stream_.avail_in;
    buffers.in_size -= in_size - stream_.avail_in;
    buffers.out += out_size - stream_.avail_out;
    buffers.out_size -= out_size - stream_.avail_out;
    if (result == BZ_OK) return false;
    if (result == BZ_MEM_ERROR) throw RuntimeError(ErrorCode::OutOfBufferMemory);
    if (result != BZ_STREAM_END) {
      throw RuntimeError(ErrorCode::DeviceError, {.reason = FailureReason::DamagedBzip2Data});
    }
    // libbz2 reads one stream; the next needs a fresh start.
    BZ2_bzDecompressEnd(&stream_);
    Start();
    return true;
  }

 private:
  void Start() {
    // Null allocator hooks make libbz2 use malloc and free.
    stream_ = bz_stream{};
    if (BZ2_bzDecompressInit(&stream_, 0, 0) != BZ_OK) {
      throw RuntimeError(ErrorCode::OutOfBufferMemory);
    }
  }

  bz_stream stream_{};
};

}  // namespace

std::unique_ptr<StreamDecoder> MakeBzip2Decoder() { return std::make_unique<Bzip2Decoder>(); }

}  // namespace corvane
