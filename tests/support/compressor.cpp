/*
 * Compresses test data with the real command-line programs, run through the shell with files in a
 * temporary directory as input and output.
 */
#include "support/compressor.h"

#include <cstdlib>
#include <stdexcept>

#include "support/temp_dir.h"

namespace corvane::testing {

const std::vector<Compressor>& Compressors() {
  // Built once and kept until the program ends, so the references that CompressorNamed returns
  // stay valid.
  static const std::vector<Compressor> compressors = {
      {"gzip", "gzip -c"},    {"bzip2", "bzip2 -c"},    {"xz", "xz -c"},
      {"zstd", "zstd -q -c"}, {"pzstd", "pzstd -q -c"}, {"lzma", "xz --format=lzma -c"},
      {"lzip", "lzip -c"},    {"lz4", "lz4 -q -c"},
  };
  return compressors;
}

const Compressor& CompressorNamed(std::string_view name) {
  for (const Compressor& compressor : Compressors()) {
    if (compressor.name == name) return compressor;
  }
  throw std::invalid_argument("no compressor " + std::string(name));
}

std::optional<std::string> CompressedWith(const Compressor& compressor, std::string_view bytes) {
  // The first word is the program: "xz --format=lzma -c" gives "xz", so lzma depends on xz being
  // installed.
  const std::string program = compressor.command.substr(0, compressor.command.find(' '));
  const std::string probe = "command -v " + program + " >/dev/null 2>&1";
  if (std::system(probe.c_str()) != 0) return std::nullopt;
  const TempDir dir;
  WriteBytes(dir.File("plain"), bytes);
  const std::string command =
      compressor.command + " <'" + dir.File("plain") + "' >'" + dir.File("packed") + "'";
  // A program that is missing gives nullopt above, but one that is there and fails is an error,
  // not a reason to skip.
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
  return ReadBytes(dir.File("packed"));
}

}  // namespace corvane::testing
