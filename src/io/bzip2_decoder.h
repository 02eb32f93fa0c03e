#pragma once

#include <memory>

#include "io/decoding_source.h"

namespace corvane {

// bzip2 streams through libbz2, which checks each block's and stream's
// CRC. Raises 7 when there is no memory for it.
std::unique_ptr<StreamDecoder> MakeBzip2Decoder();

}  // namespace corvane
