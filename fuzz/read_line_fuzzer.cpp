// Reading any file line by line until AtEndOfFile accounts for every byte in
// front of the first byte 26: the lines are compared, one by one, with those
// of a plain byte-by-byte model of the line rules (NUL dropped, CR or CR LF
// ends a line, a CR straight after a LF belongs to the line, LF never ends
// one). The only error allowed is 5, and only for a line over 32767 bytes;
// once at the end, one more ReadLine raises 62. The same file read as a log
// follows the model of its first 64 KiB's choice: a LF there and no CR, and
// a lone LF ends a line too.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "io/compressed_source.h"
#include "io/text_file.h"

namespace {

using corvane::ErrorCode;
using corvane::RuntimeError;
using corvane::fuzz::Check;

constexpr std::size_t kLongestLine = 32767;

constexpr std::size_t kChoosingBytes = std::size_t{64} * 1024;

// Whether a log of these bytes has lines ended by a lone LF too.
bool LineFeedEnds(std::string_view bytes) {
  const std::string_view start = bytes.substr(0, std::min(bytes.find('\x1a'), kChoosingBytes));
  return start.find('\n') != start.npos && start.find('\r') == start.npos;
}

// The lines as the rules give them, taken one byte at a time.
std::vector<std::string> ModelLines(std::string_view bytes, bool line_feed_ends) {
  const std::size_t end_mark = bytes.find('\x1a');
  if (end_mark != std::string_view::npos) bytes = bytes.substr(0, end_mark);
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::string line;
    bool after_line_feed = false;
    while (at < bytes.size()) {
      const char byte = bytes[at++];
      if (byte == '\0') {
        after_line_feed = false;
      } else if (byte == '\n' && line_feed_ends) {
        break;
      } else if (byte == '\n') {
        line += byte;
        after_line_feed = true;
      } else if (byte == '\r' && after_line_feed) {
        line += byte;
        after_line_feed = false;
      } else if (byte == '\r') {
        if (at < bytes.size() && bytes[at] == '\n') ++at;
        break;
      } else {
        line += byte;
        after_line_feed = false;
      }
    }
    lines.push_back(line);
  }
  return lines;
}

// Reads the file on a fresh channel and checks it against the model.
void CheckLines(const std::string& path, corvane::InputFormat format,
                const std::vector<std::string>& expected) {
  const corvane::Channel channel = corvane::NextFreeChannel();
  std::size_t count = 0;
  std::string line = "left over from an earlier input";
  try {
    corvane::OpenTextFile(path, channel, corvane::OpenMode::Reading, format);
    while (!corvane::AtEndOfFile(channel)) {
      Check(count < expected.size(), "more lines than the model gives");
      corvane::ReadLineInto(channel, line);
      Check(expected[count].size() <= kLongestLine, "a line over 32767 bytes was read");
      Check(line == expected[count], "a line differs from the model");
      ++count;
    }
    Check(count == expected.size(), "fewer lines than the model gives");
    try {
      corvane::ReadLineInto(channel, line);
      corvane::fuzz::Fail("ReadLine at the end raised nothing");
    } catch (const RuntimeError& error) {
      corvane::fuzz::RequireCode(error, {ErrorCode::InputPastEnd});
    }
  } catch (const RuntimeError& error) {
    corvane::fuzz::RequireCode(error, {ErrorCode::ArgumentOutOfRange});
    Check(count < expected.size() && expected[count].size() > kLongestLine,
          "5 raised for a line within 32767 bytes");
  }
  corvane::CloseAllFiles();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  corvane::fuzz::SilenceStandardOutput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  static const std::string path = corvane::fuzz::ScratchFile("lines.txt");
  corvane::fuzz::WriteBytes(path, bytes);
  CheckLines(path, corvane::InputFormat::Plain, ModelLines(bytes, false));
  // A log whose first bytes show a compression is decompressed first.
  if (corvane::CompressionOf(bytes) == corvane::Compression::None) {
    CheckLines(path, corvane::InputFormat::Recognise, ModelLines(bytes, LineFeedEnds(bytes)));
  }
  return 0;
}
