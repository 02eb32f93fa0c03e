#include "io/compressed_source.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "io/archive_source.h"
#include "io/descriptor.h"
#include "io/gzip_source.h"

namespace corvane {

namespace {

// The bytes a compressed file starts with. bzip2 puts its block size, '1'
// to '9', at digit_at (the byte written there stands for any of them) and
// then either a block's mark or, for empty data, the end mark.
struct Signature {
  Compression compression;
  std::string_view bytes;
  std::size_t digit_at = std::string_view::npos;
};

// gzip's third byte is its method; deflate is the only one there is.
constexpr Signature kSignatures[] = {
    {Compression::Gzip, "\x1F\x8B\x08"},
    {Compression::Bzip2, "BZh9\x31\x41\x59\x26\x53\x59", 3},
    {Compression::Bzip2, "BZh9\x17\x72\x45\x38\x50\x90", 3},
    {Compression::Xz, std::string_view("\xFD"
                                       "7zXZ\0",
                                       6)},
    {Compression::Zstd, "\x28\xB5\x2F\xFD"},
};

bool ByteFits(const Signature& signature, std::size_t at, char byte) {
  if (at == signature.digit_at) return byte >= '1' && byte <= '9';
  return byte == signature.bytes[at];
}

// How many of the signature's bytes the first bytes agree with, up to the
// first that differs.
std::size_t AgreeingBytes(const Signature& signature, std::string_view first_bytes) {
  const std::size_t compared = std::min(first_bytes.size(), signature.bytes.size());
  std::size_t at = 0;
  while (at < compared && ByteFits(signature, at, first_bytes[at])) ++at;
  return at;
}

// Replays the bytes read to recognise the data, then reads on.
class PrefixedSource : public BlockSource {
 public:
  PrefixedSource(std::string first_bytes, std::unique_ptr<BlockSource> rest)
      : first_bytes_(std::move(first_bytes)), rest_(std::move(rest)) {}

  std::size_t ReadBlock(char* into, std::size_t capacity) override {
    if (position_ == first_bytes_.size()) return rest_->ReadBlock(into, capacity);
    const std::size_t count = std::min(capacity, first_bytes_.size() - position_);
    std::memcpy(into, first_bytes_.data() + position_, count);
    position_ += count;
    return count;
  }

 private:
  std::string first_bytes_;
  std::size_t position_ = 0;
  std::unique_ptr<BlockSource> rest_;
};

std::unique_ptr<BlockSource> DecoderFor(Compression compression,
                                        std::unique_ptr<BlockSource> compressed) {
  if (compression == Compression::Gzip) return std::make_unique<GzipSource>(std::move(compressed));
  return std::make_unique<ArchiveSource>(std::move(compressed));
}

constexpr std::size_t LongestSignature() {
  std::size_t longest = 0;
  for (const Signature& signature : kSignatures) {
    longest = std::max(longest, signature.bytes.size());
  }
  return longest;
}

// What the first bytes of a file show, read where it stands without moving
// it; nullopt for a pipe or terminal, which cannot be read so, and for a
// read that fails, which the scan then meets as it always did.
std::optional<Compression> CompressionAtStartOf(int descriptor) {
  const off_t offset = ::lseek(descriptor, 0, SEEK_CUR);
  if (offset < 0) return std::nullopt;
  char bytes[LongestSignature()];
  const ssize_t count =
      RetryingInterrupts([&] { return ::pread(descriptor, bytes, sizeof bytes, offset); });
  if (count < 0) return std::nullopt;
  // A file that hands out fewer bytes ends there.
  return CompressionOf(std::string_view(bytes, static_cast<std::size_t>(count)))
      .value_or(Compression::None);
}

}  // namespace

std::optional<Compression> CompressionOf(std::string_view first_bytes) {
  bool undecided = false;
  for (const Signature& signature : kSignatures) {
    const std::size_t agreeing = AgreeingBytes(signature, first_bytes);
    if (agreeing == signature.bytes.size()) return signature.compression;
    if (agreeing == first_bytes.size()) undecided = true;
  }
  if (undecided) return std::nullopt;
  return Compression::None;
}

std::size_t RecognisingSource::ReadBlock(char* into, std::size_t capacity) {
  if (decoder_) return decoder_->ReadBlock(into, capacity);
  if (recognised_) return raw_->ReadBlock(into, capacity);
  return ReadFirstBlock(into, capacity);
}

std::size_t RecognisingSource::ReadFirstBlock(char* into, std::size_t capacity) {
  std::size_t count = 0;
  std::optional<Compression> compression = CompressionOf({});
  // Reads on only while the bytes could still begin a signature.
  while (!compression) {
    const std::size_t more = count < capacity ? raw_->ReadBlock(into + count, capacity - count) : 0;
    count += more;
    compression = more == 0 ? Compression::None : CompressionOf(std::string_view(into, count));
  }
  recognised_ = true;
  if (*compression == Compression::None) return count;

  auto compressed = std::make_unique<PrefixedSource>(std::string(into, count), std::move(raw_));
  decoder_ = DecoderFor(*compression, std::move(compressed));
  return decoder_->ReadBlock(into, capacity);
}

std::unique_ptr<BlockSource> SourceFor(Descriptor descriptor, InputFormat format) {
  const int file = descriptor.Get();
  auto raw = std::make_unique<DescriptorSource>(std::move(descriptor));
  if (format == InputFormat::Plain) return raw;
  // A file's first bytes can be looked at without reading them away, and a
  // plain log then gets the very source it always had.
  if (const std::optional<Compression> compression = CompressionAtStartOf(file)) {
    if (*compression == Compression::None) return raw;
    return DecoderFor(*compression, std::move(raw));
  }
  return std::make_unique<RecognisingSource>(std::move(raw));
}

}  // namespace corvane
