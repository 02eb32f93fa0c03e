#include "io/compressed_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "io/line_reader.h"
#include "support/compressor.h"
#include "support/memory_source.h"
#include "support/raises.h"
#include "text/runtime_error.h"

namespace corvane {
namespace {

using testing::CompressedWith;
using testing::Compressor;
using testing::Compressors;
using testing::MemorySource;
using testing::RaisedBy;
using namespace std::string_literals;

TEST(CompressionOf, TellsByTheFirstBytesAlone) {
  struct Case {
    std::string bytes;
    std::optional<Compression> shows;
  };
  const Case cases[] = {
      {"\x1F\x8B\x08\x00rest"s, Compression::Gzip},
      {"BZh91AY&SY", Compression::Bzip2},
      {"BZh1\x17\x72\x45\x38\x50\x90", Compression::Bzip2},  // empty data
      {"\xFD"
       "7zXZ\0\0"s,
       Compression::Xz},
      {"\x28\xB5\x2F\xFD\x04", Compression::Zstd},
      {"\x50\x2A\x4D\x18", Compression::Zstd},  // a skippable frame, as pzstd begins
      {"\x5F\x2A\x4D\x18", Compression::Zstd},
      {"\x04\x22\x4D\x18", Compression::Lz4},
      {"LZIP\x01", Compression::Lzip},
      {"\x5D\0\0\x80\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s, Compression::Lzma},
      {"\x5D\x01\x02\x03\x04\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s, Compression::Lzma},
      // An lzma header whose dictionary size reads as a skippable frame's
      // magic is lzma; once its size rules lzma out, a skippable frame.
      {"\x5D\x2A\x4D\x18\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s, Compression::Lzma},
      {"\x5D\x2A\x4D\x18\0\xFF\x01"s, Compression::Zstd},
      // Too few bytes to tell.
      {"", std::nullopt},
      {"\x1F", std::nullopt},
      {"\x1F\x8B", std::nullopt},
      {"BZh9", std::nullopt},
      {"BZh91AY&S", std::nullopt},
      {"\xFD"
       "7zXZ",
       std::nullopt},
      {"\x28\xB5\x2F", std::nullopt},
      {"\x5A\x2A\x4D", std::nullopt},
      {"LZIP", std::nullopt},
      {"\x5D\0\0\x80\0\xFF\xFF"s, std::nullopt},
      {"\x5D\x2A\x4D\x18\0"s, std::nullopt},
      // Anything else is a plain log.
      {"+ 05 Mar 21:14:03 BINK Ring", Compression::None},
      {"\x1F\x8B\x07", Compression::None},  // gzip knows no method but deflate
      {"BZh0", Compression::None},
      {"BZh91AY&SX", Compression::None},
      {"\xFD"
       "7zXZ\1"s,
       Compression::None},
      {"\x28\xB5\x2F\xFE", Compression::None},
      {"\x60\x2A\x4D\x18", Compression::None},
      {"\x04\x22\x4D\x19", Compression::None},
      {"LZIP\x02", Compression::None},
      {"\x5D\0\0\x80\0\x10\0\0\0\0\0\0\0"s, Compression::None},  // a size given
      {"] 05 Mar 21:14:03 BINK", Compression::None},
  };
  for (const Case& c : cases) EXPECT_EQ(CompressionOf(c.bytes), c.shows) << c.bytes;
}

// Every byte the source hands out, in order.
std::string BytesOf(BlockSource& source) {
  std::string bytes;
  char block[100];
  while (const std::size_t count = source.ReadBlock(block, sizeof block))
    bytes.append(block, count);
  return bytes;
}

TEST(RecognisingSource, PlainBytesComeOutUnchanged) {
  const std::string plains[] = {
      "",
      "+ 05 Mar 21:14:03 BINK Ring\r\n+ 05 Mar 21:14:20 BINK Connect 14400\r\n",
      "\x1F\x8B",          // a signature's start, then the end
      "\x1F\x8Bnot gzip",  // a signature's start, then other bytes
      "BZh91AY&S\r\n",     // one byte short of bzip2's signature
  };
  for (const std::string& plain : plains) {
    for (const std::size_t chunk : {1U, 2U, 3U, 100U}) {
      RecognisingSource source(std::make_unique<MemorySource>(plain, chunk));
      EXPECT_EQ(BytesOf(source), plain) << plain << " in chunks of " << chunk;
    }
  }
}

// Lines of a log whose figures vary, so that it does not compress to nearly
// nothing, and whose plain bytes span several of the reader's blocks.
std::vector<std::string> VariedLines(int count) {
  std::vector<std::string> lines;
  unsigned state = 12345;
  for (int index = 0; index < count; ++index) {
    state = state * 1103515245U + 12345U;
    lines.push_back("+ 05 Mar 21:17:32 BINK Seconds: " + std::to_string(state % 1000) +
                    " System: 9:99/" + std::to_string(state % 97));
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

struct Outcome {
  std::vector<std::string> lines;
  std::optional<ErrorCode> error;
};

struct LineList {
  void LineRead(std::string_view line) { lines.emplace_back(line); }
  std::vector<std::string>& lines;
};

Outcome LinesFrom(std::unique_ptr<BlockSource> raw) {
  LineReader reader(std::make_unique<RecognisingSource>(std::move(raw)));
  Outcome outcome;
  LineList list{outcome.lines};
  outcome.error = RaisedBy([&] { reader.ForEachLine(list); });
  return outcome;
}

Outcome LinesFrom(const std::string& bytes, std::size_t chunk = 4096) {
  return LinesFrom(std::make_unique<MemorySource>(bytes, chunk));
}

bool IsPrefix(const std::vector<std::string>& prefix, const std::vector<std::string>& whole) {
  return prefix.size() <= whole.size() && std::equal(prefix.begin(), prefix.end(), whole.begin());
}

const std::vector<std::string> kLines = VariedLines(3000);

TEST(RecognisingSource, DecompressesEveryCompressionInAnyChunking) {
  for (const Compressor& compressor : Compressors()) {
    const std::optional<std::string> packed = CompressedWith(compressor, Joined(kLines));
    if (!packed) continue;  // not installed here
    for (const std::size_t chunk : {1U, 7U, 65536U}) {
      EXPECT_EQ(LinesFrom(*packed, chunk).lines, kLines) << compressor.name << " " << chunk;
    }
    // As `cat a.gz b.gz` makes it.
    std::vector<std::string> twice = kLines;
    twice.insert(twice.end(), kLines.begin(), kLines.end());
    const Outcome joined = LinesFrom(*packed + *packed);
    EXPECT_EQ(joined.lines, twice) << compressor.name;
    EXPECT_EQ(joined.error, std::nullopt) << compressor.name;

    const Outcome empty = LinesFrom(CompressedWith(compressor, "").value());
    EXPECT_EQ(empty.lines, std::vector<std::string>()) << compressor.name;
    EXPECT_EQ(empty.error, std::nullopt) << compressor.name;
  }
}

TEST(RecognisingSource, DamagedDataRaises57AfterTheLinesBeforeIt) {
  for (const Compressor& compressor : Compressors()) {
    const std::optional<std::string> packed = CompressedWith(compressor, Joined(kLines));
    if (!packed) continue;
    SCOPED_TRACE(compressor.name);

    const Outcome truncated = LinesFrom(packed->substr(0, packed->size() / 2));
    EXPECT_EQ(truncated.error, ErrorCode::DeviceError);
    EXPECT_TRUE(IsPrefix(truncated.lines, kLines));
    EXPECT_LT(truncated.lines.size(), kLines.size());

    const Outcome no_end = LinesFrom(packed->substr(0, packed->size() - 1));
    EXPECT_EQ(no_end.error, ErrorCode::DeviceError);
    EXPECT_TRUE(IsPrefix(no_end.lines, kLines));

    // A byte changed in the middle is never read as the whole log: the
    // format's own checks find it, at the latest at the end of the data,
    // unless the damage decodes to a byte 26, which ends the log there.
    std::string flipped = *packed;
    flipped[flipped.size() / 2] ^= 0x10;
    const Outcome damaged = LinesFrom(flipped);
    EXPECT_TRUE(damaged.error == ErrorCode::DeviceError || damaged.lines.size() < kLines.size());

    // Bytes after the data that begin no further stream, and a stream of
    // another compression. Zero bytes are padding to gzip and xz alone.
    const bool pads = compressor.name == "gzip" || compressor.name == "xz";
    const std::string other = CompressedWith(Compressors().front(), "x").value();
    for (const std::string& after : {"garbage\r\n"s, "\0\0\0\0"s, "\0\0\0\0x"s, other}) {
      if (after == other && compressor.name == "gzip") continue;
      const Outcome trailing = LinesFrom(*packed + after);
      const bool accepted = pads && after == "\0\0\0\0"s;
      EXPECT_EQ(trailing.error, accepted ? std::nullopt : std::optional(ErrorCode::DeviceError))
          << ::testing::PrintToString(after);
      EXPECT_EQ(trailing.lines, kLines);
    }
  }
}

TEST(RecognisingSource, GzipChecksEachMembersCrcAndLength) {
  const std::string packed = CompressedWith(Compressors().front(), Joined(kLines)).value();
  // The trailer: four bytes of CRC-32, then four of length.
  for (const std::size_t from_end : {8U, 1U}) {
    std::string damaged = packed;
    damaged[damaged.size() - from_end] ^= 0x01;
    const Outcome outcome = LinesFrom(damaged);
    EXPECT_EQ(outcome.error, ErrorCode::DeviceError) << from_end;
    EXPECT_TRUE(IsPrefix(outcome.lines, kLines));
  }
}

// Hands out the bytes, then fails as a read of a damaged disk would.
class FailingSource : public BlockSource {
 public:
  explicit FailingSource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t ReadBlock(char* into, std::size_t capacity) override {
    if (bytes_.empty()) throw RuntimeError(ErrorCode::PathFileAccessError);
    const std::size_t count = std::min(capacity, bytes_.size());
    bytes_.copy(into, count);
    bytes_.erase(0, count);
    return count;
  }

 private:
  std::string bytes_;
};

TEST(RecognisingSource, AFailingReadKeepsItsOwnCode) {
  for (const Compressor& compressor : Compressors()) {
    const std::optional<std::string> packed = CompressedWith(compressor, Joined(kLines));
    if (!packed) continue;
    const Outcome outcome =
        LinesFrom(std::make_unique<FailingSource>(packed->substr(0, packed->size() / 2)));
    EXPECT_EQ(outcome.error, ErrorCode::PathFileAccessError) << compressor.name;
  }
  EXPECT_EQ(LinesFrom(std::make_unique<FailingSource>("plain")).error,
            ErrorCode::PathFileAccessError);
}

}  // namespace
}  // namespace corvane
