#pragma once

#include <memory>

#include "io/decoding_source.h"

namespace corvane {

// gzip members through zlib, which checks each one's CRC-32 and length.
// Raises 7 when there is no memory for it.
std::unique_ptr<StreamDecoder> MakeGzipDecoder();

}  // namespace corvane
