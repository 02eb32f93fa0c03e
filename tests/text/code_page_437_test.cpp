#include "text/code_page_437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace corvane {
namespace {

std::string Utf8Of(std::string_view text) {
  std::string out;
  AppendUtf8FromCodePage437(out, text);
  return out;
}

TEST(CodePage437, BytesAndTheirUtf8) {
  struct Case {
    std::string bytes;
    std::string utf8;
  };
  const Case cases[] = {
      {"Tern Island", "Tern Island"},
      {"\t\x01\x7F", "\t\x01\x7F"},  // ASCII, control bytes included, stays
      {"\x80", "\xC3\x87"},          // C cedilla
      {"\x81", "\xC3\xBC"},          // u umlaut
      {"\x9E", "\xE2\x82\xA7"},      // peseta sign
      {"\xB0", "\xE2\x96\x91"},      // light shade
      {"\xC9", "\xE2\x95\x94"},      // double box corner
      {"\xE1", "\xC3\x9F"},          // sharp s
      {"\xFE", "\xE2\x96\xA0"},      // the status mark's square
      {"\xFF", "\xC2\xA0"},          // no-break space
      {"K\x94ln", "K\xC3\xB6ln"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8Of(c.bytes), c.utf8) << c.bytes;
}

// Decodes one UTF-8 sequence of two or three bytes; 0 when it is not one.
char32_t DecodeOne(const std::string& utf8) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(utf8[at]); };
  if (utf8.size() == 2 && (byte(0) & 0xE0) == 0xC0 && (byte(1) & 0xC0) == 0x80) {
    return static_cast<char32_t>(((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F));
  }
  if (utf8.size() == 3 && (byte(0) & 0xF0) == 0xE0 && (byte(1) & 0xC0) == 0x80 &&
      (byte(2) & 0xC0) == 0x80) {
    return static_cast<char32_t>(((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) |
                                 (byte(2) & 0x3F));
  }
  return 0;
}

TEST(CodePage437, EveryUpperByteIsItsOwnPrintableCharacter) {
  std::set<char32_t> seen;
  for (int value = 128; value < 256; ++value) {
    const char32_t code_point = DecodeOne(Utf8Of(std::string(1, static_cast<char>(value))));
    // Shortest form, and never a C1 control.
    EXPECT_GE(code_point, 0xA0U) << value;
    EXPECT_EQ(code_point < 0x800, Utf8Of(std::string(1, static_cast<char>(value))).size() == 2)
        << value;
    seen.insert(code_point);
  }
  EXPECT_EQ(seen.size(), 128U);
}

}  // namespace
}  // namespace corvane
