#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::testing {

// A compressor's command, as logrotate would run it.
struct Compressor {
  std::string name;
  std::string command;  // reads standard input, writes standard output
};

// gzip first, then bzip2, xz, zstd, pzstd, lzma (by xz), lzip and lz4 last.
const std::vector<Compressor>& Compressors();

// The compressor of that name in Compressors().
const Compressor& CompressorNamed(std::string_view name);

// The bytes compressed by the program; nothing when it is not installed, so
// that a test can skip it.
std::optional<std::string> CompressedWith(const Compressor& compressor, std::string_view bytes);

}  // namespace corvane::testing
