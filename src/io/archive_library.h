#pragma once

#include <archive.h>
#include <archive_entry.h>

#include "io/shared_library.h"

namespace corvane {

// The libarchive functions ArchiveSource calls, taken from the library when
// a bzip2, xz or zstd log is met. libarchive and what it links (libxml2,
// ICU and more) add milliseconds to a program's start.
struct ArchiveLibrary {
  // Raises 57 when the library or one of its functions cannot be had.
  ArchiveLibrary();

  SharedLibrary library;
  decltype(&archive_read_new) read_new = nullptr;
  decltype(&archive_read_free) read_free = nullptr;
  decltype(&archive_read_support_filter_bzip2) support_filter_bzip2 = nullptr;
  decltype(&archive_read_support_filter_xz) support_filter_xz = nullptr;
  decltype(&archive_read_support_filter_zstd) support_filter_zstd = nullptr;
  decltype(&archive_read_support_format_raw) support_format_raw = nullptr;
  decltype(&archive_read_support_format_empty) support_format_empty = nullptr;
  decltype(&archive_read_open) read_open = nullptr;
  decltype(&archive_read_next_header) read_next_header = nullptr;
  decltype(&archive_read_data) read_data = nullptr;
  decltype(&archive_set_error) set_error = nullptr;
  decltype(&archive_errno) error_number = nullptr;
};

}  // namespace corvane
