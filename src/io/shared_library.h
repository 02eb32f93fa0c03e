#pragma once

#include <cstring>
#include <memory>

namespace corvane {

// A shared library loaded when a log first needs it, not at the program's
// start: a run that reads a plain log loads no decompressor at all.
class SharedLibrary {
 public:
  // The name is the library's soname. Raises 57 when it cannot be loaded.
  explicit SharedLibrary(const char* name);

  // Sets the function to the library's one of that name; raises 57 when
  // the library has none.
  template <typename Function>
  void Find(const char* symbol, Function& function) const {
    void* address = Address(symbol);
    static_assert(sizeof(function) == sizeof(address));
    std::memcpy(&function, &address, sizeof(address));
  }

 private:
  void* Address(const char* symbol) const;

  struct Unloader {
    void operator()(void* handle) const;
  };
  std::unique_ptr<void, Unloader> handle_;
};

}  // namespace corvane
