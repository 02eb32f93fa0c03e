/*
 * Hands out decompressed data on demand. The first ReadBlock opens the archive, and libarchive
 * then pulls compressed bytes through ReadCompressed whenever it needs more. A failure in that
 * callback is stored, reported to libarchive as an error code, and thrown by RaiseFailure once
 * control is back in C++.
 */
#include "io/archive_source.h"

#include <cerrno>
#include <new>
#include <utility>

namespace corvane {

// library_ is declared before archive_, so read_new is filled by the time it is called here.
ArchiveSource::ArchiveSource(std::unique_ptr<BlockSource> compressed)
    : compressed_(std::move(compressed)),
      input_(new (std::nothrow) char[kInputSize]),
      archive_(library_.read_new()) {
  if (!input_ || archive_ == nullptr) {
    // The destructor does not run when a constructor throws, so the archive is freed here.
    library_.read_free(archive_);
    throw RuntimeError(ErrorCode::OutOfBufferMemory);
  }
}

ArchiveSource::~ArchiveSource() { library_.read_free(archive_); }

ssize_t ArchiveSource::ReadCompressed(struct archive* archive, void* self, const void** buffer) {
  auto& source = *static_cast<ArchiveSource*>(self);
  try {
    *buffer = source.input_.get();
    return static_cast<ssize_t>(source.compressed_->ReadBlock(source.input_.get(), kInputSize));
  } catch (const RuntimeError& error) {
    source.read_failure_ = error;
  } catch (...) {
    source.read_failure_ = RuntimeError(ErrorCode::DeviceError);
  }
  source.library_.set_error(archive, EIO, "reading the compressed log failed");
  return -1;
}

void ArchiveSource::RaiseFailure() {
  // The stored failure comes first, because libarchive itself knows only the general EIO set by
  // the callback.
  if (read_failure_) throw *read_failure_;
  if (library_.error_number(archive_) == ENOMEM) throw RuntimeError(ErrorCode::OutOfBufferMemory);
  throw RuntimeError(ErrorCode::DeviceError, {.reason = FailureReason::DamagedCompressedData});
}

void ArchiveSource::Open() {
  // Set before the work, so an open that fails is not tried again.
  opened_ = true;
  // Only the decompressors that the recognised signatures lead to; the raw
  // format hands out the data as one entry, the empty one an empty stream.
  const bool supported = library_.support_filter_bzip2(archive_) == ARCHIVE_OK &&
                         library_.support_filter_xz(archive_) == ARCHIVE_OK &&
                         library_.support_filter_zstd(archive_) == ARCHIVE_OK &&
                         library_.support_format_raw(archive_) == ARCHIVE_OK &&
                         library_.support_format_empty(archive_) == ARCHIVE_OK;
  if (!supported) RaiseFailure();
  if (library_.read_open(archive_, this, nullptr, &ReadCompressed, nullptr) != ARCHIVE_OK) {
    RaiseFailure();
  }
  struct archive_entry* entry = nullptr;
  const int header = library_.read_next_header(archive_, &entry);
  // An empty stream has no entry, so its end shows here and ReadBlock returns 0 at once.
  if (header == ARCHIVE_EOF) {
    ended_ = true;
  } else if (header != ARCHIVE_OK) {
    RaiseFailure();
  }
}

std::size_t ArchiveSource::ReadBlock(char* into, std::size_t capacity) {
  if (!opened_) Open();
  if (ended_) return 0;
  const ssize_t count = library_.read_data(archive_, into, capacity);
  if (count < 0) RaiseFailure();
  // Remembered, so that later calls return 0 without asking libarchive again.
  if (count == 0) ended_ = true;
  return static_cast<std::size_t>(count);
}

}  // namespace corvane
