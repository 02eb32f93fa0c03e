#pragma once

#include <zlib.h>

#include <cstddef>
#include <memory>

#include "io/block_source.h"
#include "io/zlib_library.h"

namespace corvane {

// The data of a gzip file, decompressed block by block: one member or
// several one after another (as `cat a.gz b.gz` makes). zlib checks every
// member's CRC-32 and length. Damaged or cut-short data raises 57; a
// failing read of the compressed bytes raises what that read raises.
class GzipSource : public BlockSource {
 public:
  static constexpr std::size_t kInputSize = std::size_t{64} * 1024;

  // Raises 7 when there is no memory for the decompressor, 57 when zlib
  // cannot be loaded.
  explicit GzipSource(std::unique_ptr<BlockSource> compressed);
  ~GzipSource() override;
  GzipSource(const GzipSource&) = delete;
  GzipSource& operator=(const GzipSource&) = delete;

  std::size_t ReadBlock(char* into, std::size_t capacity) override;

 private:
  bool FillInput();

  ZlibLibrary zlib_;
  std::unique_ptr<BlockSource> compressed_;
  std::unique_ptr<unsigned char[]> input_;
  z_stream stream_{};
  // True right after a member's end: the data may end here, or another
  // member may follow.
  bool between_members_ = false;
  bool ended_ = false;
};

}  // namespace corvane
