#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <optional>

#include "io/archive_library.h"
#include "io/block_source.h"
#include "text/runtime_error.h"

namespace corvane {

// The data of a bzip2, xz or zstd file, decompressed block by block through
// libarchive's filters and its raw format; streams one after another are
// read as one. Each format checks its own integrity. Damaged or cut-short
// data raises 57; a failing read of the compressed bytes raises what that
// read raises.
class ArchiveSource : public BlockSource {
 public:
  static constexpr std::size_t kInputSize = std::size_t{64} * 1024;

  // Raises 7 when there is no memory for the decompressor, 57 when
  // libarchive cannot be loaded.
  explicit ArchiveSource(std::unique_ptr<BlockSource> compressed);
  ~ArchiveSource() override;
  ArchiveSource(const ArchiveSource&) = delete;
  ArchiveSource& operator=(const ArchiveSource&) = delete;

  std::size_t ReadBlock(char* into, std::size_t capacity) override;

 private:
  // libarchive reads and decides on the format as it opens, so the first
  // block opens it; any failure then comes while the log is scanned.
  void Open();
  [[noreturn]] void RaiseFailure();
  static ssize_t ReadCompressed(struct archive* archive, void* self, const void** buffer);

  ArchiveLibrary library_;
  std::unique_ptr<BlockSource> compressed_;
  std::unique_ptr<char[]> input_;
  struct archive* archive_ = nullptr;
  // The failure of a read of the compressed bytes, kept while libarchive
  // unwinds: an exception must not cross its C frames.
  std::optional<RuntimeError> read_failure_;
  bool opened_ = false;
  bool ended_ = false;
};

}  // namespace corvane
