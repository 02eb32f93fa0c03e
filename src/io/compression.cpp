#include "io/compression.h"

#include <algorithm>

namespace corvane {

namespace {

// How a signature's byte is compared with the data's.
enum class Fit : char {
  Exact = '=',
  Any = '.',
  Digit = 'd',       // bzip2's block size, '1' to '9'
  HighNibble = 'n',  // zstd's skippable frames, 0x50 to 0x5F
};

// The bytes a compressed file starts with, and for each the rule it is
// compared by; no rules means every byte exactly.
struct Signature {
  Compression compression;
  std::string_view bytes;
  std::string_view fits;
};

using namespace std::string_view_literals;

// gzip's third byte is its method; deflate is the only one there is. bzip2
// follows its block size with a block's mark or, for empty data, the end
// mark. pzstd starts with a skippable frame. An lzma file made by xz has
// any properties and dictionary but the size unknown, all ones.
constexpr Signature kSignatures[] = {
    {Compression::Gzip, "\x1F\x8B\x08"sv, ""sv},
    {Compression::Bzip2, "BZh9\x31\x41\x59\x26\x53\x59"sv, "===d======"sv},
    {Compression::Bzip2, "BZh9\x17\x72\x45\x38\x50\x90"sv, "===d======"sv},
    {Compression::Xz,
     "\xFD"
     "7zXZ\0"sv,
     ""sv},
    {Compression::Lzma, "\x5D\0\0\0\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"sv, "=....========"sv},
    {Compression::Lzip, "LZIP\x01"sv, ""sv},
    {Compression::Zstd, "\x28\xB5\x2F\xFD"sv, ""sv},
    {Compression::Zstd, "\x50\x2A\x4D\x18"sv, "n==="sv},
    {Compression::Lz4, "\x04\x22\x4D\x18"sv, ""sv},
};

constexpr bool LongestIsKnown() {
  std::size_t longest = 0;
  for (const Signature& signature : kSignatures)
    longest = std::max(longest, signature.bytes.size());
  return longest == kLongestSignature;
}
static_assert(LongestIsKnown());

bool ByteFits(const Signature& signature, std::size_t at, char byte) {
  const char expected = signature.bytes[at];
  const auto fit = at < signature.fits.size() ? static_cast<Fit>(signature.fits[at]) : Fit::Exact;
  switch (fit) {
    case Fit::Any:
      return true;
    case Fit::Digit:
      return byte >= '1' && byte <= '9';
    case Fit::HighNibble:
      return ((byte ^ expected) & 0xF0) == 0;
    case Fit::Exact:
      break;
  }
  return byte == expected;
}

// How many of the signature's bytes the first bytes agree with, up to the
// first that differs.
std::size_t AgreeingBytes(const Signature& signature, std::string_view first_bytes) {
  const std::size_t compared = std::min(first_bytes.size(), signature.bytes.size());
  std::size_t at = 0;
  while (at < compared && ByteFits(signature, at, first_bytes[at])) ++at;
  return at;
}

}  // namespace

// The first signature in the table that the bytes show wins. One still
// undecided ahead of a match keeps the answer open: an lzma header may
// begin with a zstd skippable frame's magic, and a pipe that hands out
// four bytes must not make it zstd when the file's thirteen make it lzma.
std::optional<Compression> CompressionOf(std::string_view first_bytes) {
  for (const Signature& signature : kSignatures) {
    const std::size_t agreeing = AgreeingBytes(signature, first_bytes);
    if (agreeing == signature.bytes.size()) return signature.compression;
    if (agreeing == first_bytes.size()) return std::nullopt;
  }
  return Compression::None;
}

bool AllowsZeroPadding(Compression compression) {
  return compression == Compression::Gzip || compression == Compression::Xz;
}

FailureReason DamagedDataOf(Compression compression) {
  switch (compression) {
    case Compression::Gzip:
      return FailureReason::DamagedGzipData;
    case Compression::Bzip2:
      return FailureReason::DamagedBzip2Data;
    case Compression::Xz:
      return FailureReason::DamagedXzData;
    case Compression::Lzma:
      return FailureReason::DamagedLzmaData;
    case Compression::Lzip:
      return FailureReason::DamagedLzipData;
    case Compression::Zstd:
      return FailureReason::DamagedZstdData;
    case Compression::Lz4:
      return FailureReason::DamagedLz4Data;
    case Compression::None:
      break;
  }
  return FailureReason::None;
}

FailureReason CutShortOf(Compression compression) {
  switch (compression) {
    case Compression::Gzip:
      return FailureReason::GzipDataCutShort;
    case Compression::Bzip2:
      return FailureReason::Bzip2DataCutShort;
    case Compression::Xz:
      return FailureReason::XzDataCutShort;
    case Compression::Lzma:
      return FailureReason::LzmaDataCutShort;
    case Compression::Lzip:
      return FailureReason::LzipDataCutShort;
    case Compression::Zstd:
      return FailureReason::ZstdDataCutShort;
    case Compression::Lz4:
      return FailureReason::Lz4DataCutShort;
    case Compression::None:
      break;
  }
  return FailureReason::None;
}

}  // namespace corvane
