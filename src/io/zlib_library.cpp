#include "io/zlib_library.h"

namespace corvane {

// zlib 1 has kept this name for its interface from the start.
static_assert(ZLIB_VERNUM >= 0x1000 && ZLIB_VERNUM < 0x2000);

ZlibLibrary::ZlibLibrary() : library("libz.so.1") {
  library.Find("inflateInit2_", inflate_init2);
  library.Find("inflate", inflate_some);
  library.Find("inflateReset", inflate_reset);
  library.Find("inflateEnd", inflate_end);
}

}  // namespace corvane
