// Loading any configuration file never crashes and lets only RuntimeError
// 5, 6, 13 or 14 out (a long line, a "ZMH" value out of range or with a
// bad type mark, no text storage). Whatever happens, the four paths hold no
// lower-case letter and the error count is not negative.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/configuration.h"
#include "fuzz_support.h"
#include "io/text_file.h"

namespace {

using corvane::ErrorCode;
using corvane::RuntimeError;
using corvane::fuzz::Check;

bool HasLowerCase(std::string_view text) {
  for (const char byte : text) {
    if (byte >= 'a' && byte <= 'z') return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  corvane::fuzz::SilenceStandardOutput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = corvane::fuzz::ScratchFile("corvane.cfg");
  corvane::fuzz::WriteBytes(path, std::string_view(reinterpret_cast<const char*>(data), size));
  corvane::ConfigurationRead read;
  try {
    read = corvane::ReadSettingsFile(path);
  } catch (const RuntimeError& error) {
    corvane::fuzz::RequireCode(error, {ErrorCode::ArgumentOutOfRange, ErrorCode::Overflow,
                                       ErrorCode::TypeMismatch, ErrorCode::OutOfTextStorage});
  }
  // A failed reading leaves the configuration file open.
  corvane::CloseAllFiles();
  Check(!HasLowerCase(read.settings.LogPath), "LogPath is upper case");
  Check(!HasLowerCase(read.settings.ReportPath), "ReportPath is upper case");
  Check(!HasLowerCase(read.settings.HeaderPath), "HeaderPath is upper case");
  Check(!HasLowerCase(read.settings.FooterPath), "FooterPath is upper case");
  Check(read.ConfigErrorCount >= 0, "ConfigErrorCount is not negative");
  return 0;
}
