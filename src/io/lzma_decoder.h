#pragma once

#include <memory>

#include "io/compression.h"
#include "io/decoding_source.h"

namespace corvane {

// xz, lzma and lzip streams through liblzma, which checks xz's and lzip's
// checksums, within kDecoderMemoryLimit. Raises 7 when there is no memory
// for it.
std::unique_ptr<StreamDecoder> MakeLzmaDecoder(Compression compression);

}  // namespace corvane
