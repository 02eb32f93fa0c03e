#include "io/zstd_decoder.h"

#include <zstd.h>
#include <zstd_errors.h>

namespace corvane {

namespace {

// 128 MiB, the window of `zstd --ultra -22` and the largest zstd's own tool
// decodes without being told to take more memory; well within
// kDecoderMemoryLimit.
constexpr int kLargestWindowLog = 27;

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
    ZSTD_inBuffer input{buffers.in, buffers.in_size, 0};
    ZSTD_outBuffer output{buffers.out, buffers.out_size, 0};
    const std::size_t result = ZSTD_decompressStream(stream_, &output, &input);
    buffers.in += input.pos;
    buffers.in_size -= input.pos;
    buffers.out += output.pos;
    buffers.out_size -= output.pos;
    if (!ZSTD_isError(result)) return result == 0;  // 0: a frame decoded and handed out
    switch (ZSTD_getErrorCode(result)) {
      case ZSTD_error_frameParameter_windowTooLarge:
        throw RuntimeError(ErrorCode::OutOfBufferMemory, ErrorDetail::DecoderMemoryLimit);
      case ZSTD_error_memory_allocation:
        throw RuntimeError(ErrorCode::OutOfBufferMemory);
      default:
        throw RuntimeError(ErrorCode::DeviceError, ErrorDetail::DamagedZstdData);
    }
  }

 private:
  ZSTD_DStream* stream_;
};

}  // namespace

std::unique_ptr<StreamDecoder> MakeZstdDecoder() { return std::make_unique<ZstdDecoder>(); }

}  // namespace corvane
