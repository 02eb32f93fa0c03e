#pragma once

#include <zlib.h>

#include "io/shared_library.h"

namespace corvane {

// The zlib functions GzipSource calls, taken from the library when a gzip
// log is met.
struct ZlibLibrary {
  // Raises 57 when the library or one of its functions cannot be had.
  ZlibLibrary();

  // What the inflateInit2 macro stands for.
  int InflateInit2(z_stream* stream, int window_bits) const {
    return inflate_init2(stream, window_bits, ZLIB_VERSION, static_cast<int>(sizeof(z_stream)));
  }

  SharedLibrary library;
  decltype(&inflateInit2_) inflate_init2 = nullptr;
  decltype(&inflate) inflate_some = nullptr;
  decltype(&inflateReset) inflate_reset = nullptr;
  decltype(&inflateEnd) inflate_end = nullptr;
};

}  // namespace corvane
