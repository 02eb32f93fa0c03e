#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "io/descriptor.h"

namespace corvane {

// Whether an existing file keeps its old contents until the first block
// goes out: regular files are cut to length 0 then, devices and pipes never.
enum class CutRule { CutAtFirstWriteOut, NeverCut };

// Blocks out: buffers what is written and sends it to the descriptor a
// block at a time. Failures come back as an errno for the caller to raise,
// since a full disk also frees the caller's channel.
class ReportWriter {
 public:
  // Raises 7 when there is no memory for the block.
  ReportWriter(Descriptor descriptor, CutRule cut_rule);

  // The errno of a failed write-out, else 0.
  [[nodiscard]] int Put(std::string_view text) {
    while (!text.empty()) {
      const std::size_t count = std::min(kBlockSize - fill_, text.size());
      std::memcpy(block_.get() + fill_, text.data(), count);
      fill_ += count;
      text.remove_prefix(count);
      if (fill_ == kBlockSize) {
        if (const int error = WriteOut()) return error;
      }
    }
    return 0;
  }

  // For a report that the run also reads (its header or footer): the copy
  // of its old contents, read by the header and footer, and put back by a
  // run that fails when the file is one that is cut. Call before the first
  // Put.
  void KeepOldContents(Descriptor copy) { old_contents_ = std::move(copy); }
  const std::optional<Descriptor>& OldContents() const { return old_contents_; }

  // Writes out what is left and closes the descriptor, which is closed
  // even when the write fails; then kept old contents are put back. The
  // errno of the first failure, else 0.
  [[nodiscard]] int Close();

  // For a run that failed: what was written is dropped, kept old contents
  // are put back, and the descriptor is closed; a file that is never cut
  // is closed as by Close. The errno of a failure.
  [[nodiscard]] int PutBackOldContents();

 private:
  int WriteOut();

  Descriptor descriptor_;
  std::unique_ptr<char[]> block_;
  std::size_t fill_ = 0;
  // The file still holds its old contents until the first block goes out
  // (or the close), when it is cut to length 0.
  bool cut_pending_;
  const CutRule cut_rule_;
  std::optional<Descriptor> old_contents_;
};

}  // namespace corvane
