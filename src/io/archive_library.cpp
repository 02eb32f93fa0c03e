/*
 * Loads libarchive at run time and fills one pointer for each function by name. The pointer types
 * come from the header at build time, so header and library must share an interface.
 */
#include "io/archive_library.h"

namespace corvane {

// The name libarchive 3 has kept for its interface since 3.0.
static_assert(ARCHIVE_VERSION_NUMBER >= 3000000 && ARCHIVE_VERSION_NUMBER < 4000000);

ArchiveLibrary::ArchiveLibrary() : library("libarchive.so.13") {
  // The name is plain text that the compiler cannot match to the pointer, so keep each pair in
  // step.
  library.Find("archive_read_new", read_new);
  library.Find("archive_read_free", read_free);
  library.Find("archive_read_support_filter_bzip2", support_filter_bzip2);
  library.Find("archive_read_support_filter_xz", support_filter_xz);
  library.Find("archive_read_support_filter_zstd", support_filter_zstd);
  library.Find("archive_read_support_format_raw", support_format_raw);
  library.Find("archive_read_support_format_empty", support_format_empty);
  library.Find("archive_read_open", read_open);
  library.Find("archive_read_next_header", read_next_header);
  library.Find("archive_read_data", read_data);
  library.Find("archive_set_error", set_error);
  library.Find("archive_errno", error_number);
}

}  // namespace corvane
