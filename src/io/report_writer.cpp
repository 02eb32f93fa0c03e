#include "io/report_writer.h"

#include <new>
#include <utility>

#include "text/runtime_error.h"

namespace corvane {

ReportWriter::ReportWriter(Descriptor descriptor, CutRule cut_rule)
    : descriptor_(std::move(descriptor)),
      block_(new (std::nothrow) char[kBlockSize]),
      cut_pending_(cut_rule == CutRule::CutAtFirstWriteOut) {
  if (!block_) throw RuntimeError(ErrorCode::OutOfBufferMemory);
}

// The block is emptied even when this fails, so a later close does not try
// the same bytes again and turn one failure into two.
int ReportWriter::WriteOut() {
  if (cut_pending_) {
    cut_pending_ = false;
    if (RetryingInterrupts([&] { return ::ftruncate(descriptor_.Get(), 0); }) != 0) {
      fill_ = 0;
      return errno;
    }
  }
  const int error = WriteAll(descriptor_.Get(), block_.get(), fill_);
  fill_ = 0;
  return error;
}

int ReportWriter::Close() {
  const int error = WriteOut();
  const int close_error = descriptor_.Close();
  return error != 0 ? error : close_error;
}

}  // namespace corvane
