#include "io/archive_library.h"

#include <dlfcn.h>

#include <cstring>

#include "text/runtime_error.h"

namespace corvane {

namespace {

// The name libarchive 3 has kept for its interface since 3.0.
static_assert(ARCHIVE_VERSION_NUMBER >= 3000000 && ARCHIVE_VERSION_NUMBER < 4000000);
constexpr const char* kLibraryName = "libarchive.so.13";

template <typename Function>
void Find(void* handle, const char* name, Function& function) {
  void* address = ::dlsym(handle, name);
  if (address == nullptr) throw RuntimeError(ErrorCode::DeviceError);
  static_assert(sizeof(function) == sizeof(address));
  std::memcpy(&function, &address, sizeof(address));
}

}  // namespace

void ArchiveLibrary::Unloader::operator()(void* handle) const { ::dlclose(handle); }

ArchiveLibrary::ArchiveLibrary() : handle_(::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL)) {
  void* handle = handle_.get();
  if (handle == nullptr) throw RuntimeError(ErrorCode::DeviceError);
  Find(handle, "archive_read_new", read_new);
  Find(handle, "archive_read_free", read_free);
  Find(handle, "archive_read_support_filter_bzip2", support_filter_bzip2);
  Find(handle, "archive_read_support_filter_xz", support_filter_xz);
  Find(handle, "archive_read_support_filter_zstd", support_filter_zstd);
  Find(handle, "archive_read_support_format_raw", support_format_raw);
  Find(handle, "archive_read_support_format_empty", support_format_empty);
  Find(handle, "archive_read_open", read_open);
  Find(handle, "archive_read_next_header", read_next_header);
  Find(handle, "archive_read_data", read_data);
  Find(handle, "archive_set_error", set_error);
  Find(handle, "archive_errno", error_number);
}

}  // namespace corvane
