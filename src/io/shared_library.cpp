/*
 * Wraps a dlopen handle that is closed with its object, so use the addresses it gives out only
 * while that object lives.
 */
#include "io/shared_library.h"

#include <dlfcn.h>

#include "text/runtime_error.h"

namespace corvane {

void SharedLibrary::Unloader::operator()(void* handle) const { ::dlclose(handle); }

// RTLD_NOW makes an unresolved function fail here, not at its first call.
SharedLibrary::SharedLibrary(const char* name) : handle_(::dlopen(name, RTLD_NOW | RTLD_LOCAL)) {
  if (!handle_) {
    throw RuntimeError(ErrorCode::DeviceError, {.reason = FailureReason::LibraryNotLoaded});
  }
}

void* SharedLibrary::Address(const char* symbol) const {
  void* address = ::dlsym(handle_.get(), symbol);
  if (address == nullptr) {
    throw RuntimeError(ErrorCode::DeviceError, {.reason = FailureReason::LibraryNotLoaded});
  }
  return address;
}

}  // namespace corvane
