#include "io/lz4_decoder.h"

#include <lz4frame.h>

#include <algorithm>

namespace corvane {

namespace {

// The bytes of a block's header, which the library's hint takes in with
// the block before it.
constexpr std::size_t kBlockHeaderSize = 4;

std::size_t WithoutNextBlockHeader(std::size_t hint) {
  return hint > kBlockHeaderSize ? hint - kBlockHeaderSize : hint;
}

class Lz4Decoder : public StreamDecoder {
 public:
  Lz4Decoder() {
    if (LZ4F_isError(LZ4F_createDecompressionContext(&context_, LZ4F_VERSION))) {
      throw RuntimeError(ErrorCode::OutOfBufferMemory);
    }
  }
  ~Lz4Decoder() override { LZ4F_freeDecompressionContext(context_); }
  Lz4Decoder(const Lz4Decoder&) = delete;
  Lz4Decoder& operator=(const Lz4Decoder&) = delete;

  bool Decode(DecodeBuffers& buffers) override {
    // No more input than the library asks for: it drops what it decoded in
    // a call that fails, so a frame's checksum and a block's header come
    // in calls of their own.
    std::size_t taken = std::min(buffers.in_size, wanted_);
    std::size_t given = buffers.out_size;
    const std::size_t result =
        LZ4F_decompress(context_, buffers.out, &given, buffers.in, &taken, nullptr);
    buffers.in += taken;
    buffers.in_size -= taken;
    buffers.out += given;
    buffers.out_size -= given;
    if (LZ4F_isError(result)) {
      throw RuntimeError(ErrorCode::DeviceError, {.reason = FailureReason::DamagedLz4Data});
    }
    // 0: a frame decoded and handed out; the context is ready for the next.
    wanted_ = result == 0 ? 1 : WithoutNextBlockHeader(result);
    return result == 0;
  }

 private:
  LZ4F_dctx* context_ = nullptr;
  std::size_t wanted_ = 1;
};

}  // namespace

std::unique_ptr<StreamDecoder> MakeLz4Decoder() { return std::make_unique<Lz4Decoder>(); }

}  // namespace corvane
