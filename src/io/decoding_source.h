#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "io/block_source.h"
#include "io/compression.h"
#include "io/descriptor.h"
#include "text/runtime_error.h"

namespace corvane {

// The most memory a decoder may take: enough for `xz -9` (65 MiB) and for
// the 128 MiB window of `zstd --ultra -22`. A log that needs more raises 7.
inline constexpr std::size_t kDecoderMemoryLimit = std::size_t{256} << 20;

// Compressed bytes still to decode, and room for decoded ones.
struct DecodeBuffers {
  const unsigned char* in = nullptr;
  std::size_t in_size = 0;
  unsigned char* out = nullptr;
  std::size_t out_size = 0;
};

// One compression's library, streaming. Decode takes what it can of the
// input and fills what it can of the output, moving both on; it returns
// true when a stream ended there, and is then ready for the next one.
// Damaged data raises 57 (with the compression's detail), a memory limit
// passed 7; the buffers are moved on past what was decoded before either.
class StreamDecoder {
 public:
  virtual ~StreamDecoder() = default;
  virtual bool Decode(DecodeBuffers& buffers) = 0;
};

// The data of a compressed file, decoded block by block: one stream or
// several of the same compression one after another (as `cat a.gz b.gz`
// makes). Anything else after a stream raises 57. Every byte decoded before
// a failure is handed out first; the failure comes with the next block. A
// failing read of the compressed bytes raises what that read raises.
class DecodingSource : public BlockSource {
 public:
  static constexpr std::size_t kInputSize = kBlockSize;

  // Raises 7 when there is no memory for the input block.
  DecodingSource(Compression compression, std::unique_ptr<StreamDecoder> decoder,
                 std::unique_ptr<BlockSource> compressed);

  std::size_t ReadBlock(char* into, std::size_t capacity) override;

 private:
  void DecodeInto(DecodeBuffers& buffers, std::size_t capacity);
  bool FillInput();
  bool AnotherStreamFollows();

  Compression compression_;
  std::unique_ptr<StreamDecoder> decoder_;
  std::unique_ptr<BlockSource> compressed_;
  std::unique_ptr<unsigned char[]> input_;
  // The compressed bytes not yet decoded stand from begin_ to end_.
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  // True right after a stream's end: the data may end here, or another
  // stream may follow.
  bool between_streams_ = false;
  // True when the last round filled all the room: the decoder may hold more
  // decoded bytes than it could give.
  bool may_hold_output_ = false;
  bool ended_ = false;
  // Set once the compressed bytes have ended: the source is not asked
  // again (a terminal would wait for another end of input).
  bool compressed_ended_ = false;
  std::optional<RuntimeError> failure_;
};

}  // namespace corvane
