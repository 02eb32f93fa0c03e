#pragma once

// What every target needs: a scratch directory, files with exact bytes, a
// silent console, and a loud way to fail.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

#include "text/runtime_error.h"

namespace corvane::fuzz {

// One directory per process, made on first use and removed at a normal exit;
// after a crash it stays, which does no harm under /tmp.
inline const std::string& ScratchDirectory() {
  // Never destroyed: the exit handler below still needs the name.
  static const std::string& directory = *[] {
    char pattern[] = "/tmp/corvane-fuzz-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    return new std::string(pattern);
  }();
  static const bool removed_at_exit = [] {
    return std::atexit([] {
             std::error_code ignored;
             std::filesystem::remove_all(directory, ignored);
           }) == 0;
  }();
  static_cast<void>(removed_at_exit);
  return directory;
}

inline std::string ScratchFile(std::string_view name) {
  return ScratchDirectory() + "/" + std::string(name);
}

inline void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) {
    std::perror(path.c_str());
    std::abort();
  }
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The library's console writes to standard output; libFuzzer reports on
// standard error, so only the former is sent away.
inline void SilenceStandardOutput() {
  const int null_device = ::open("/dev/null", O_WRONLY);
  if (null_device < 0 || ::dup2(null_device, STDOUT_FILENO) < 0) {
    std::perror("/dev/null");
    std::abort();
  }
  ::close(null_device);
}

// Aborts so that libFuzzer keeps the input as a crash.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "property violated: %s\n", what);
  std::abort();
}

inline void Check(bool holds, const char* what) {
  if (!holds) Fail(what);
}

inline void RequireCode(const RuntimeError& error, std::initializer_list<ErrorCode> allowed) {
  for (const ErrorCode code : allowed) {
    if (error.Code() == code) return;
  }
  std::fprintf(stderr, "property violated: RuntimeError %d escaped\n",
               static_cast<int>(error.Code()));
  std::abort();
}

}  // namespace corvane::fuzz
