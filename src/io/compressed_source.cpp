#include "io/compressed_source.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "io/bzip2_decoder.h"
#include "io/decoding_source.h"
#include "io/descriptor.h"
#include "io/gzip_decoder.h"
#include "io/lz4_decoder.h"
#include "io/lzma_decoder.h"
#include "io/zstd_decoder.h"

namespace corvane {

namespace {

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

std::unique_ptr<StreamDecoder> StreamDecoderFor(Compression compression) {
  switch (compression) {
    case Compression::Gzip:
      return MakeGzipDecoder();
    case Compression::Bzip2:
      return MakeBzip2Decoder();
    case Compression::Zstd:
      return MakeZstdDecoder();
    case Compression::Lz4:
      return MakeLz4Decoder();
    default:
      return MakeLzmaDecoder(compression);
  }
}

std::unique_ptr<BlockSource> DecoderFor(Compression compression,
                                        std::unique_ptr<BlockSource> compressed) {
  return std::make_unique<DecodingSource>(compression, StreamDecoderFor(compression),
                                          std::move(compressed));
}

// What the first bytes of a file show, read where it stands without moving
// it; nullopt for a pipe or terminal, which cannot be read so, and for a
// read that fails, which the scan then meets as it always did.
std::optional<Compression> CompressionAtStartOf(int descriptor) {
  const off_t offset = ::lseek(descriptor, 0, SEEK_CUR);
  if (offset < 0) return std::nullopt;
  char bytes[kLongestSignature];
  const ssize_t count =
      RetryingInterrupts([&] { return ::pread(descriptor, bytes, sizeof bytes, offset); });
  if (count < 0) return std::nullopt;
  // A file that hands out fewer bytes ends there.
  return CompressionOf(std::string_view(bytes, static_cast<std::size_t>(count)))
      .value_or(Compression::None);
}

}  // namespace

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
