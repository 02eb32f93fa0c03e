#include "io/report_writer.h"

#include <new>
#include <utility>

#include "io/saved_copy.h"
#include "text/runtime_error.h"

namespace corvane {

ReportWriter::ReportWriter(Descriptor descriptor, CutRule cut_rule)
    : descriptor_(std::move(descriptor)),
      block_(new (std::nothrow) char[kBlockSize]),
      cut_pending_(cut_rule == CutRule::CutAtFirstWriteOut),
      cut_rule_(cut_rule) {
  if (!block_) throw RuntimeError(ErrorCode::OutOfBufferMemory);
}

// The block is emptied even when this fails, so a later close does not try
// the same bytes again and turn one failure into two. A write that waits
// on a stalled reader stops for a noted signal.
int ReportWriter::WriteOut() {
  const std::size_t count = std::exchange(fill_, 0);
  if (cut_pending_) {
    cut_pending_ = false;
    if (RetryingInterrupts([&] { return ::ftruncate(descriptor_.Get(), 0); }) != 0) return errno;
  }
  return WriteAll(descriptor_.Get(), block_.get(), count, OnSignal::Stop);
}

int ReportWriter::Close() {
  const int error = WriteOut();
  if (error != 0 && old_contents_) {
    static_cast<void>(PutBackOldContents());
    return error;
  }
  const int close_error = descriptor_.Close();
  return error != 0 ? error : close_error;
}

int ReportWriter::PutBackOldContents() {
  // A file that is never cut keeps what was written, as on any close.
  if (cut_rule_ == CutRule::NeverCut) return Close();
  fill_ = 0;
  int error = 0;
  // While the cut is pending the file still holds them.
  if (old_contents_ && !cut_pending_) {
    error = PutBackCopy(*old_contents_, descriptor_.Get());
  }
  old_contents_.reset();
  const int close_error = descriptor_.Close();
  return error != 0 ? error : close_error;
}

}  // namespace corvane
