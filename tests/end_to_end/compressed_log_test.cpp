// Runs the built corvane on rotated, compressed logs and checks that each
// gives the report its plain log gives, through a file, standard input or
// a pipe, and that damage ends the run with 57 and keeps what came before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/compressor.h"
#include "support/run_program.h"
#include "support/site.h"
#include "support/temp_dir.h"
#include "support/texts.h"

namespace corvane {
namespace {

using testing::BannerLines;
using testing::CompressedWith;
using testing::Compressor;
using testing::CompressorNamed;
using testing::Compressors;
using testing::ReadBytes;
using testing::RunOptions;
using testing::RunResult;
using testing::Site;
using testing::StatusLine;

constexpr std::string_view kHeader = "== Nightly sessions ==\r\n";
constexpr std::string_view kFooter = "-- end --\r\n";

std::string ExampleLog() { return ReadBytes(CORVANE_SOURCE_DIR "/examples/binkley.log"); }

// A site with a header and footer whose configuration reads the log under
// this name.
void Configure(const Site& site, std::string_view log_name) {
  site.Write("CORVANE.CFG", "CORVANE " + std::string(log_name) +
                                "\r\nMSG report.txt\r\nHEADER header.txt\r\nFOOTER footer.txt\r\n");
  site.Write("header.txt", kHeader);
  site.Write("footer.txt", kFooter);
}

struct Outcome {
  RunResult run;
  std::string report;
};

Outcome RunOnLog(std::string_view log_name, const std::string& log_bytes) {
  Site site;
  Configure(site, log_name);
  site.Write(log_name, log_bytes);
  return {site.Run(), site.Read("report.txt")};
}

Outcome RunOnStandardInput(const std::string& log_bytes) {
  Site site;
  Configure(site, "KYBD:");
  RunOptions options;
  options.standard_input = log_bytes;
  return {site.RunWith(options), site.Read("report.txt")};
}

// Feeds the FIFO in pieces, the first a single byte, so that the reader
// meets short reads while it tells the compression; then in two halves, or
// in pieces of the size given.
pid_t StartFifoWriter(const std::string& path, const std::string& bytes, std::size_t piece) {
  std::vector<std::size_t> cuts = {1, 2, 3, 5};
  if (piece == 0) cuts.push_back(bytes.size() / 2);
  for (std::size_t cut = 5 + piece; piece > 0 && cut < bytes.size(); cut += piece) {
    cuts.push_back(cut);
  }
  cuts.push_back(bytes.size());
  const pid_t writer = ::fork();
  if (writer != 0) return writer;
  const int descriptor = ::open(path.c_str(), O_WRONLY);
  if (descriptor < 0) ::_exit(1);
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    if (cut <= from) continue;
    if (::write(descriptor, bytes.data() + from, cut - from) != static_cast<ssize_t>(cut - from)) {
      ::_exit(2);
    }
    from = cut;
    const timespec pause{0, 20 * 1000000L};
    ::nanosleep(&pause, nullptr);
  }
  ::close(descriptor);
  ::_exit(0);
}

Outcome RunOnFifo(const std::string& log_bytes, std::size_t piece = 0) {
  Site site;
  Configure(site, "binkley.log");
  EXPECT_EQ(::mkfifo(site.Path("binkley.log").c_str(), 0600), 0);
  const pid_t writer = StartFifoWriter(site.Path("binkley.log"), log_bytes, piece);
  Outcome outcome{site.Run(), site.Read("report.txt")};
  int status = 0;
  ::waitpid(writer, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return outcome;
}

TEST(CompressedLog, ReadsAsItsPlainLogDoesFromAFileStandardInputOrAPipe) {
  const std::string log = ExampleLog();
  const Outcome plain = RunOnLog("binkley.log", log);
  ASSERT_EQ(plain.run.exit_status, 0);
  ASSERT_NE(plain.report.find("Statistics for day: 08 Mar"), std::string::npos);

  for (const Compressor& compressor : Compressors()) {
    const std::optional<std::string> packed = CompressedWith(compressor, log);
    if (!packed) continue;  // not installed here
    SCOPED_TRACE(compressor.name);
    // The name says nothing: a compressed log named binkley.log is read too.
    for (const std::string name : {"binkley.log.1.gz", "binkley.log"}) {
      const Outcome file = RunOnLog(name, *packed);
      EXPECT_EQ(file.run.exit_status, 0);
      EXPECT_EQ(file.run.standard_output, plain.run.standard_output);
      EXPECT_EQ(file.report, plain.report);
    }
    const Outcome input = RunOnStandardInput(*packed);
    EXPECT_EQ(input.run.exit_status, 0);
    EXPECT_EQ(input.report, plain.report);
    const Outcome pipe = RunOnFifo(*packed);
    EXPECT_EQ(pipe.run.exit_status, 0);
    EXPECT_EQ(pipe.report, plain.report);
  }
}

TEST(CompressedLog, GzipMembersOneAfterAnother) {
  const std::string log = ExampleLog();
  const std::size_t half = log.find("\r\n", log.size() / 2) + 2;
  const Compressor& gzip = Compressors().front();
  const std::string joined = CompressedWith(gzip, log.substr(0, half)).value() +
                             CompressedWith(gzip, log.substr(half)).value();
  const Outcome outcome = RunOnLog("binkley.log.1.gz", joined);
  EXPECT_EQ(outcome.run.exit_status, 0);
  EXPECT_EQ(outcome.report, RunOnLog("binkley.log", log).report);
}

TEST(CompressedLog, PlainLogsThatBeginLikeACompressedOne) {
  const std::string log = ExampleLog();
  const std::string expected = RunOnLog("binkley.log", log).report;
  for (const std::string first_line : {"\x1F\x8B", "BZh91AY&S", "\x28\xB5\x2F"}) {
    const Outcome outcome = RunOnLog("binkley.log", first_line + "\r\n" += log);
    EXPECT_EQ(outcome.run.exit_status, 0) << first_line;
    EXPECT_EQ(outcome.report, expected) << first_line;
  }
}

// Only the log is looked at: a compressed header is copied as its bytes.
TEST(CompressedLog, HeaderIsNeverDecompressed) {
  Site site;
  Configure(site, "binkley.log");
  site.Write("binkley.log", ExampleLog());
  site.Write("header.txt", CompressedWith(Compressors().front(), "HEAD\r\n").value());
  EXPECT_EQ(site.Run().exit_status, 0);
  EXPECT_TRUE(site.Read("report.txt").starts_with("\x1F\x8B")) << site.Read("report.txt");
}

std::string TwoDigits(unsigned value) {
  return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// A log of sessions whose figures vary, so that it compresses evenly and a
// cut at half the compressed bytes leaves about half the sessions.
std::string VariedLog(int sessions) {
  std::string log;
  unsigned state = 2024;
  for (int index = 0; index < sessions; ++index) {
    state = state * 1103515245U + 12345U;
    const std::string stamp = "+ " + TwoDigits(1 + static_cast<unsigned>(index) / 100 % 28) +
                              " Mar " + TwoDigits(state % 24) + ":" + TwoDigits(state % 60) + ":";
    log += testing::Crlf({
        stamp + "00 BINK " + (state % 2 == 0 ? "Ring" : "Dialing"),
        stamp + "05 BINK Connect " + std::to_string(1200 + state % 13200),
        stamp + "40 BINK Received: 2/" + std::to_string(state % 99991) + " Sent: 1/" +
            std::to_string(state % 9973) + " CPS: 110 Total: 0",
        stamp + "41 BINK Seconds: " + std::to_string(state % 997) +
            " System: 9:" + std::to_string(state % 89) + "/" + std::to_string(state % 997) + "@9",
    });
  }
  return log;
}

TEST(CompressedLog, DamagedGzipEndsWith57AndKeepsTheRowsBefore) {
  const std::string log = VariedLog(6000);
  const std::string complete = RunOnLog("binkley.log", log).report;
  const std::string before_footer = complete.substr(0, complete.size() - kFooter.size());
  const std::string packed = CompressedWith(Compressors().front(), log).value();

  std::string flipped_crc = packed;
  flipped_crc[flipped_crc.size() - 8] ^= 0x01;
  struct Case {
    std::string name;
    std::string bytes;
  };
  const Case cases[] = {
      {"cut short", packed.substr(0, packed.size() / 2)},
      {"cut in the trailer", packed.substr(0, packed.size() - 3)},
      {"CRC changed", flipped_crc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = RunOnLog("binkley.log.1.gz", c.bytes);
    EXPECT_EQ(outcome.run.exit_status, 2);
    EXPECT_EQ(outcome.run.standard_output,
              BannerLines() + StatusLine("Incorporating header HEADER.TXT") +
                  "\xE2\x96\xA0 Scanning logfile. ! Runtime error: 57\n");
    EXPECT_TRUE(before_footer.starts_with(outcome.report));
    EXPECT_GT(outcome.report.size(), kHeader.size());
  }
  // Cut at half, the rows of about half the log are there.
  const std::string half = RunOnLog("binkley.log.1.gz", cases[0].bytes).report;
  EXPECT_LT(half.size(), before_footer.size() * 3 / 4);
  EXPECT_GT(half.size(), before_footer.size() / 4);
}

// What a run that fails while it reads the log leaves: the header and the
// rows of every session closed before the failure, and no footer.
std::string BeforeFooter(const std::string& log) {
  const std::string complete = RunOnLog("binkley.log", log).report;
  return complete.substr(0, complete.size() - kFooter.size());
}

std::string ScanFailedWith(int code) {
  return BannerLines() + StatusLine("Incorporating header HEADER.TXT") +
         "\xE2\x96\xA0 Scanning logfile. ! Runtime error: " + std::to_string(code) + "\n";
}

// After a complete stream comes another of the same compression, or
// nothing: plain lines behind it (as `cat log.bz2 new.log | corvane`
// makes) end the run with 57 once every row before them is written.
TEST(CompressedLog, TrailingDataIsRuntimeError57AfterEveryRowBeforeIt) {
  const std::string log = VariedLog(200);
  const std::string before_footer = BeforeFooter(log);
  const std::string plain_lines =
      "+ 09 Mar 01:00:00 BINK Ring\r\n+ 09 Mar 01:00:05 BINK Connect\r\n";
  for (const Compressor& compressor : Compressors()) {
    const std::optional<std::string> packed = CompressedWith(compressor, log);
    if (!packed) continue;
    SCOPED_TRACE(compressor.name);
    const Outcome outcome = RunOnStandardInput(*packed + plain_lines);
    EXPECT_EQ(outcome.run.exit_status, 2);
    EXPECT_EQ(outcome.run.standard_output, ScanFailedWith(57));
    EXPECT_EQ(outcome.report, before_footer);
  }
}

// gzip -dc accepts zero bytes after the last member, as tape and disk
// blocks leave them; anything after those is trailing data.
TEST(CompressedLog, ZeroPaddingAfterGzip) {
  const std::string log = ExampleLog();
  const std::string packed = CompressedWith(CompressorNamed("gzip"), log).value();
  const Outcome padded = RunOnLog("binkley.log.1.gz", packed + std::string(4096, '\0'));
  EXPECT_EQ(padded.run.exit_status, 0);
  EXPECT_EQ(padded.report, RunOnLog("binkley.log", log).report);
  const Outcome after_padding = RunOnLog("binkley.log.1.gz", packed + std::string(512, '\0') + "x");
  EXPECT_EQ(after_padding.run.exit_status, 2);
}

// Damage at the very end: every byte before it was decoded, so every row
// is in the report.
TEST(CompressedLog, DamageAtTheEndKeepsEveryRow) {
  const std::string log = VariedLog(6000);
  const std::string before_footer = BeforeFooter(log);
  for (const std::string name : {"bzip2", "xz", "zstd", "gzip", "lzip", "lz4"}) {
    const std::optional<std::string> packed = CompressedWith(CompressorNamed(name), log);
    if (!packed) continue;
    SCOPED_TRACE(name);
    // A bit of the last checksum: bzip2 may end in padding bits.
    std::string flipped = *packed;
    flipped[flipped.size() - (name == "bzip2" ? 2 : 1)] ^= 0x01;
    for (const std::string& damaged : {packed->substr(0, packed->size() - 1), flipped}) {
      const Outcome outcome = RunOnLog("binkley.log.1", damaged);
      EXPECT_EQ(outcome.run.exit_status, 2);
      EXPECT_EQ(outcome.run.standard_output, ScanFailedWith(57));
      EXPECT_EQ(outcome.report.size(), before_footer.size());
      EXPECT_TRUE(outcome.report == before_footer);
    }
  }
}

// Where a library notices damage depends on how much input each call
// offers it, and what the first bytes show on how many there are: a FIFO
// fed in small pieces gives the rows and the error the file gives.
TEST(CompressedLog, APipeFedInPiecesReadsAsTheFile) {
  const std::string log = VariedLog(400);
  // xz: the first LZMA2 chunk's compressed size halved. Its decoder reads
  // on past that size and notices only after the call, so the rows it
  // decoded meanwhile depend on how much input the call had.
  std::string xz = CompressedWith(CompressorNamed("xz"), log).value();
  ASSERT_EQ(xz[12], '\x02') << "a block header of 12 bytes";
  ASSERT_EQ(static_cast<unsigned char>(xz[24]) & 0xE0, 0xE0) << "an LZMA chunk with its properties";
  const auto byte = [&](std::size_t at) { return std::size_t{static_cast<unsigned char>(xz[at])}; };
  const std::size_t halved = ((byte(27) << 8 | byte(28)) + 1) / 2 - 1;
  xz[27] = static_cast<char>(halved >> 8);
  xz[28] = static_cast<char>(halved & 0xFF);
  // lzma: a dictionary size whose bytes follow the properties' 5D as a zstd
  // skippable frame's magic does; only the thirteenth byte tells them apart.
  std::string lzma = CompressedWith(CompressorNamed("lzma"), log).value();
  lzma.replace(1, 4, std::string("\x2A\x4D\x18\x00", 4));
  struct Case {
    std::string name;
    std::string bytes;
    int exit_status;
  };
  const Case cases[] = {{"xz, a chunk's size damaged", xz, 2}, {"lzma", lzma, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome file = RunOnLog("binkley.log", c.bytes);
    EXPECT_EQ(file.run.exit_status, c.exit_status);
    EXPECT_GT(file.report.size(), BeforeFooter(log).size() / 2);
    const Outcome pipe = RunOnFifo(c.bytes, 256);
    EXPECT_EQ(pipe.run.exit_status, file.run.exit_status);
    EXPECT_EQ(pipe.run.standard_output, file.run.standard_output);
    EXPECT_TRUE(pipe.report == file.report)
        << pipe.report.size() << " bytes from the pipe, " << file.report.size() << " from the file";
  }
}

// Where the last block of a one-frame zstd or lz4 log begins, and how many
// bytes the blocks before it decode to: the tools fill every block but the
// last (128 KiB for zstd, 64 KiB for lz4 -B4). The frames have no content
// size, so the headers are 6 and 7 bytes long.
struct LastBlock {
  std::size_t header_at = 0;
  std::size_t decoded_before = 0;
};

LastBlock LastBlockOf(const std::string& packed, bool zstd) {
  LastBlock last;
  std::size_t at = zstd ? 6 : 7;
  std::size_t blocks = 0;
  for (;;) {
    const auto byte = [&](std::size_t offset) {
      return std::size_t{static_cast<unsigned char>(packed[at + offset])};
    };
    const std::size_t header = zstd ? byte(0) | byte(1) << 8 | byte(2) << 16
                                    : byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
    if (zstd) {
      const bool rle = (header >> 1 & 3) == 1;
      const std::size_t next = at + 3 + (rle ? 1 : header >> 3);
      if ((header & 1) != 0) break;  // the last block
      at = next;
    } else {
      if (header == 0) break;  // the end mark
      const std::size_t next = at + 4 + (header & 0x7FFFFFFF);
      if (packed[next] == 0 && packed[next + 1] == 0 && packed[next + 2] == 0 &&
          packed[next + 3] == 0) {
        break;
      }
      at = next;
    }
    ++blocks;
  }
  last.header_at = at;
  last.decoded_before = blocks * (zstd ? std::size_t{128} << 10 : std::size_t{64} << 10);
  return last;
}

// A damaged block header: the blocks before it were decoded, so the rows
// of every line they hold are in the report.
TEST(CompressedLog, DamagedBlockHeaderKeepsTheRowsBefore) {
  const std::string log = VariedLog(6000);
  for (const bool zstd : {true, false}) {
    const std::string name = zstd ? "zstd" : "lz4";
    SCOPED_TRACE(name);
    const std::string command = zstd ? "zstd -q -c" : "lz4 -q -c -B4";
    const std::optional<std::string> packed = CompressedWith({name, command}, log);
    if (!packed) continue;
    const LastBlock last = LastBlockOf(*packed, zstd);
    ASSERT_GT(last.decoded_before, 0U);
    std::string damaged = *packed;
    // zstd: block type 3 is reserved; lz4: a block larger than its maximum.
    damaged[last.header_at] = zstd ? static_cast<char>(damaged[last.header_at] | 0x06) : '\xFF';
    if (!zstd) damaged[last.header_at + 2] = '\x7F';
    const std::string decoded = log.substr(0, last.decoded_before);
    const Outcome outcome = RunOnLog("binkley.log.1", damaged);
    EXPECT_EQ(outcome.run.exit_status, 2);
    EXPECT_EQ(outcome.run.standard_output, ScanFailedWith(57));
    EXPECT_TRUE(outcome.report == BeforeFooter(decoded.substr(0, decoded.rfind("\r\n") + 2)));
  }
}

// Headers that ask for more memory than the decoders may take, made by
// changing the dictionary or window of small logs: 1 GiB for xz and lzma,
// 512 MiB for zstd. The run ends with 7 and takes no such memory.
TEST(CompressedLog, DecoderMemoryIsLimited) {
  const std::string log = ExampleLog();
  std::string xz = CompressedWith(CompressorNamed("xz"), log).value();
  // The first block header: its size, flags without sizes, one LZMA2 filter
  // whose property byte codes the dictionary, then its CRC-32.
  ASSERT_EQ(xz.substr(13, 3), std::string("\x00\x21\x01", 3));
  const std::size_t header_size = (std::size_t{static_cast<unsigned char>(xz[12])} + 1) * 4;
  xz[16] = 38;  // 2^30 bytes
  const auto* header = reinterpret_cast<const Bytef*>(xz.data() + 12);
  const uLong crc = crc32(0, header, static_cast<uInt>(header_size - 4));
  for (std::size_t at = 0; at < 4; ++at) {
    xz[12 + header_size - 4 + at] = static_cast<char>((crc >> (8 * at)) & 0xFF);
  }
  std::string lzma = CompressedWith(CompressorNamed("lzma"), log).value();
  lzma.replace(1, 4, std::string("\x00\x00\x00\x40", 4));
  std::string zstd = CompressedWith(CompressorNamed("zstd"), log).value();
  // The window descriptor, right after the frame header's descriptor.
  ASSERT_EQ(static_cast<unsigned char>(zstd[4]) & 0x20, 0) << "a single-segment frame";
  zstd[5] = static_cast<char>((29 - 10) << 3);

  for (const std::string& packed : {xz, lzma, zstd}) {
    const Outcome outcome = RunOnLog("binkley.log.1", packed);
    EXPECT_EQ(outcome.run.exit_status, 2);
    EXPECT_EQ(outcome.run.standard_output, ScanFailedWith(7));
    EXPECT_LT(outcome.run.peak_rss_kib, 64L * 1024);
  }
}

TEST(CompressedLog, MemoryStaysFlatWhateverTheSize) {
  constexpr std::size_t kLogSize = std::size_t{100} << 20;
  constexpr long kPeakLimitKib = 64L * 1024;
  Site site;
  Configure(site, "binkley.log.1.gz");
  {
    // Mostly lines of other tags, so that the report stays small.
    std::string block = ExampleLog();
    while (block.size() < (std::size_t{1} << 20)) {
      block += "  05 Mar 21:15:40 XFER Checking inbound area for waiting mail\r\n";
    }
    std::ofstream out(site.Path("binkley.log"), std::ios::binary);
    for (std::size_t written = 0; written < kLogSize; written += block.size()) out << block;
  }
  const std::string compress = "gzip -1 '" + site.Path("binkley.log") + "' && mv '" +
                               site.Path("binkley.log.gz") + "' '" + site.Path("binkley.log.1.gz") +
                               "'";
  ASSERT_EQ(std::system(compress.c_str()), 0);

  const RunResult run = site.Run();

  EXPECT_EQ(run.exit_status, 0);
  EXPECT_GT(run.peak_rss_kib, 0);
  EXPECT_LT(run.peak_rss_kib, kPeakLimitKib) << "the log was held in memory";
  EXPECT_TRUE(site.Read("report.txt").ends_with(kFooter));
}

}  // namespace
}  // namespace corvane
