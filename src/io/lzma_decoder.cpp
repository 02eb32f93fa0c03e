/*
 * Decodes xz, lzma and lzip data through one lzma_stream, with the format fixed at construction.
 * Each Decode call copies the caller's buffer positions in, runs liblzma once and copies them back
 * before judging the result, so they are current even when it throws. At a stream's end the
 * decoder is started afresh and true is returned.
 */
#include "io/lzma_decoder.h"

#include <lzma.h>

namespace corvane {

namespace {

class LzmaDecoder : public StreamDecoder {
 public:
  explicit LzmaDecoder(Compression compression) : compression_(compression) { Start(); }
  ~LzmaDecoder() override { lzma_end(&stream_); }
  LzmaDecoder(const LzmaDecoder&) = delete;
  LzmaDecoder& operator=(const LzmaDecoder&) = delete;

  bool Decode(DecodeBuffers& buffers) override {
    stream_.next_in = buffers.in;
    stream_.avail_in = buffers.in_size;
    stream_.next_out = buffers.out;
    stream_.avail_out = buffers.out_size;
    // LZMA_RUN never tells liblzma that the input is over, so data that stops in mid-stream just
    // gives false here; noticing the end is left to the caller.
    const lzma_ret result = lzma_code(&stream_, LZMA_RUN);
    buffers.in = stream_.next_in;
    buffers.in_size = stream_.avail_in;
    buffers.out = stream_.next_out;
    buffers.out_size = stream_.avail_out;
    switch (result) {
      case LZMA_OK:
      case LZMA_BUF_ERROR:  // no progress this time; not an error of the data
        return false;
      case LZMA_STREAM_END:
        // Each stream is read by a decoder of its own, so that what follows
        // it is looked at before it is decoded.
        Start();
        return true;
      case LZMA_MEMLIMIT_ERROR:
        throw RuntimeError(ErrorCode::OutOfBufferMemory,
                           {.reason = FailureReason::DecoderMemoryLimit});
      case LZMA_MEM_ERROR:
        throw RuntimeError(ErrorCode::OutOfBufferMemory);
      default:
        throw RuntimeError(ErrorCode::DeviceError, {.reason = DamagedDataOf(compression_)});
    }
  }

 private:
  void Start() {
    lzma_ret result = LZMA_PROG_ERROR;
    if (compression_ == Compression::Xz) {
      // Without LZMA_CONCATENATED in the flags, decoding stops with LZMA_STREAM_END after one
      // stream instead of running on into the next.
      result = lzma_stream_decoder(&stream_, kDecoderMemoryLimit, 0);
    } else if (compression_ == Compression::Lzma) {
      result = lzma_alone_decoder(&stream_, kDecoderMemoryLimit);
    } else if (compression_ == Compression::Lzip) {
      result = lzma_lzip_decoder(&stream_, kDecoderMemoryLimit, 0);
    }
    if (result != LZMA_OK) throw RuntimeError(ErrorCode::OutOfBufferMemory);
  }

  Compression compression_;
  lzma_stream stream_ = LZMA_STREAM_INIT;
};

}  // namespace

std::unique_ptr<StreamDecoder> MakeLzmaDecoder(Compression compression) {
  return std::make_unique<LzmaDecoder>(compression);
}

}  // namespace corvane
