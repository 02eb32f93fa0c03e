#pragma once

#include <memory>

#include "io/decoding_source.h"

namespace corvane {

// lz4 frames through liblz4's frame API, which checks the checksums a
// frame carries. Raises 7 when there is no memory for it.
std::unique_ptr<StreamDecoder> MakeLz4Decoder();

}  // namespace corvane
