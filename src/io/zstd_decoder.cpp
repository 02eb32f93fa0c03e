#include "io/zstd_decoder.h"

#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>

namespace corvane {

namespace {

// 128 MiB, the window of `zstd --ultra -22` and the largest zstd's own tool
// decodes without being told to take more memory; well within
// kDecoderMemoryLimit.
constexpr int kLargestWindowLog = 27;

// The bytes of a block's header, which the library's hint takes in with
// the block before it.
constexpr std::size_t kBlockHeaderSize = 3;

std::size_t WithoutNextBlockHeader(std::size_t hint) {
  return hint > kBlockHeaderSize ? hint - kBlockHeaderSize : hint;
}

class ZstdDecoder : public StreamDecoder {
 public:
  ZstdDecoder() : stream_(ZSTD_createDStream()) {
    if (stream_ == nullptr ||
        ZSTD_isError(ZSTD_DCtx_setParameter(stream_, ZSTD_d_windowLogMax, kLargestWindowLog))) {
      ZSTD_freeDStream(stream_);
      throw RuntimeError(ErrorCode::OutOfBufferMemory);
    }
  }
  ~ZstdDecoder() override { ZSTD_freeDStream(stream_); }
  ZstdDecoder(const ZstdDecoder&) = delete;
  ZstdDecoder& operator=(const ZstdDecoder&) = delete;

  bool Decode(DecodeBuffers& buffers) override {
    // No more input than the library asks for: it drops what it decoded in
    // a call that fails, so a frame's checksum and a block's header come
    // in calls of their own.
    ZSTD_inBuffer input{buffers.in, std::min(buffers.in_size, wanted_), 0};
    ZSTD_outBuffer output{buffers.out, buffers.out_size, 0};
    const std::size_t result = ZSTD_decompressStream(stream_, &output, &input);
    buffers.in += input.pos;
    buffers.in_size -= input.pos;
    buffers.out += output.pos;
    buffers.out_size -= output.pos;
    if (!ZSTD_isError(result)) {
      // 0: a frame decoded and handed out; the next one's header follows.
      wanted_ = result == 0 ? 1 : WithoutNextBlockHeader(result);
      return result == 0;
    }
    switch (ZSTD_getErrorCode(result)) {
      case ZSTD_error_frameParameter_windowTooLarge:
        throw RuntimeError(ErrorCode::OutOfBufferMemory,
                           {.reason = FailureReason::DecoderMemoryLimit});
      case ZSTD_error_memory_allocation:
        throw RuntimeError(ErrorCode::OutOfBufferMemory);
      default:
        throw RuntimeError(ErrorCode::DeviceError, {.reason = FailureReason::DamagedZstdData});
    }
  }

 private:
  ZSTD_DStream* stream_;
  std::size_t wanted_ = 1;
};

}  // namespace

std::unique_ptr<StreamDecoder> MakeZstdDecoder() { return std::make_unique<ZstdDecoder>(); }

}  // namespace corvane
