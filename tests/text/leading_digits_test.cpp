#include "text/leading_digits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

namespace corvane {
namespace {

LeadingDigits ReadEight(const std::string& bytes) {
  std::uint64_t eight;
  std::memcpy(&eight, bytes.data(), sizeof eight);
  return LeadingDigitsOf(eight);
}

// The digits read one by one, as the eight-at-once reading must give them.
LeadingDigits PlainLeadingDigits(const std::string& bytes) {
  LeadingDigits read{0, 0};
  while (read.count < 8 && bytes[read.count] >= '0' && bytes[read.count] <= '9') {
    read.value = read.value * 10 + (bytes[read.count] - '0');
    ++read.count;
  }
  return read;
}

// Every byte value stands after every number of digits, with digits of
// every kind before it and any bytes after it: the bytes next to '0' and
// '9' ('/' and ':'), those that differ from a digit only in the high half,
// and leading zeros.
TEST(LeadingDigits, AgreesWithTheDigitsReadOneByOne) {
  if constexpr (std::endian::native != std::endian::little) GTEST_SKIP();
  const std::string kDigitRuns[] = {"98765432", "00000001", "99999999", "10203040"};
  const std::string kAfter[] = {"]]]]]]]]", "12345678", std::string(8, '\0')};
  for (const std::string& digits : kDigitRuns) {
    for (const std::string& after : kAfter) {
      for (std::size_t count = 0; count <= 8; ++count) {
        for (int byte = 0; byte < 256; ++byte) {
          std::string bytes = digits.substr(0, count) + static_cast<char>(byte) + after;
          bytes.resize(8);
          const LeadingDigits expected = PlainLeadingDigits(bytes);
          const LeadingDigits read = ReadEight(bytes);
          ASSERT_EQ(read.count, expected.count) << count << " digits, then byte " << byte;
          ASSERT_EQ(read.value, expected.value) << count << " digits, then byte " << byte;
        }
      }
    }
  }
}

}  // namespace
}  // namespace corvane
