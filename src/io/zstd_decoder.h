#pragma once

#include <memory>

#include "io/decoding_source.h"

namespace corvane {

// zstd frames, skippable ones included, through libzstd, which checks each
// frame's checksum when it has one; windows up to 128 MiB. Raises 7 when
// there is no memory for it.
std::unique_ptr<StreamDecoder> MakeZstdDecoder();

}  // namespace corvane
