/*
 * Pins down how text becomes a number, how numbers round to 16 and 32 bits, and how they are
 * written and divided. Value tables and error tables drive TextToNumber through separate
 * parameterized fixtures, with RaisedBy turning an exception into a comparable ErrorCode. The
 * rounding tables share ExpectRounding. ReadFigure is not given expected values of its own but is
 * compared with ToInt32 applied to TextToNumber, so it relies on the tables for those two.
 */
#include "text/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/raises.h"
#include "text/runtime_error.h"

namespace corvane {
namespace {

using testing::RaisedBy;

std::string Repeat(char c, std::size_t count) { return std::string(count, c); }

struct TextCase {
  std::string text;
  double expected;
};

// GoogleTest finds this by argument-dependent lookup and shows the text itself when a case fails.
void PrintTo(const TextCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class TextToNumberValue : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextToNumberValue, ReadsTheNumberAtTheStart) {
  const TextCase& c = GetParam();
  double value = 0.0;
  // Must hold before the comparison: after an error value would still be 0.0 and could pass for a
  // zero that was read.
  ASSERT_EQ(RaisedBy([&] { value = TextToNumber(c.text); }), std::nullopt);
  EXPECT_EQ(value, c.expected);
  // -0.0 equals 0.0 under ==, so only the sign bit tells "-0" from "-".
  EXPECT_EQ(std::signbit(value), std::signbit(c.expected));
}

// Log figures and the forms around them.
INSTANTIATE_TEST_SUITE_P(LogFigures, TextToNumberValue,
                         ::testing::Values(TextCase{" 14400/ARQ/V42BIS", 14400},
                                           TextCase{" 45 SYSTEM: 2:280/1", 45},
                                           TextCase{"12 345", 12345}, TextCase{"1,234", 1},
                                           TextCase{"ARQ 12/345", 0}, TextCase{"", 0},
                                           TextCase{"   ", 0}, TextCase{" \t\n 42", 42},
                                           TextCase{"1\t2\r\n3", 123}));

// Blanks inside a number are skipped, so "1 . 2 5" is 1.25, and a second point ends it, so
// "12.5.7" is 12.5. D marks an exponent as E does. An exponent without digits counts as none:
// "7E+" is 7.
INSTANTIATE_TEST_SUITE_P(DecimalForm, TextToNumberValue,
                         ::testing::Values(TextCase{"12.5.7", 12.5}, TextCase{".5", 0.5},
                                           TextCase{"0.000123", 0.000123}, TextCase{"1.5E3", 1500},
                                           TextCase{"2d2", 200}, TextCase{"3 e 2", 300},
                                           TextCase{"7E", 7}, TextCase{"7EX", 7},
                                           TextCase{"7E+", 7}, TextCase{"5e-1", 0.5},
                                           TextCase{"1 . 2 5", 1.25}, TextCase{"1 E - 2", 0.01},
                                           TextCase{"+8", 8}, TextCase{"\r-3", -3},
                                           TextCase{"- 5", -5}, TextCase{"5.", 5}));

// A minus sign gives negative zero only when a digit follows: "-0" is -0.0 but "-." is plain 0.0.
// A zero mantissa stays zero whatever its exponent, so "0E400" does not overflow.
INSTANTIATE_TEST_SUITE_P(SignAndZero, TextToNumberValue,
                         ::testing::Values(TextCase{"-", 0.0}, TextCase{"-.", 0.0},
                                           TextCase{"-E5", 0.0}, TextCase{"-0", -0.0},
                                           TextCase{"-0.000", -0.0}, TextCase{"0E400", 0.0},
                                           TextCase{"-X&HFF", 0.0}));

// The % cases reach both ends of the 16-bit range and the & cases both ends of the 32-bit range.
// Blanks, a CR included, may stand before the mark.
INSTANTIATE_TEST_SUITE_P(TypeMarks, TextToNumberValue,
                         ::testing::Values(TextCase{"5%", 5}, TextCase{"5 %", 5},
                                           TextCase{"5\r%", 5}, TextCase{"-32768%", -32768},
                                           TextCase{"32767%", 32767},
                                           TextCase{"-2147483648&", -2147483648.0},
                                           TextCase{"2147483647&", 2147483647.0},
                                           TextCase{"5.5#", 5.5}, TextCase{"5.5!", 5.5},
                                           TextCase{"-0%", -0.0}));

// 9007199254740993 is 2^53 + 1, halfway between two doubles, and goes to the even one below. In
// the cut cases 144115188075855888 lies halfway between ...872 and ...904, so the dropped .9 would
// have tipped it upward. The exponent must be combined with the digit count before any range
// decision: 1 with 200 zeros and E-500 is 1e-300, although 1E-500 alone would be zero.
INSTANTIATE_TEST_SUITE_P(
    Precision, TextToNumberValue,
    ::testing::Values(
        TextCase{"0000000000000000000000012", 12}, TextCase{"9007199254740993", 9007199254740992.0},
        TextCase{"123456789012345678", 123456789012345678.0},
        // The 19th digit and later count as zeros, not for rounding.
        TextCase{"123456789012345678999", 1.23456789012345678e20},
        TextCase{"1234567890123456789.5", 1.23456789012345678e18},
        // Cut to 18 digits these are halfway between two doubles,
        // so the even one wins though the full text is nearer the other.
        TextCase{"144115188075855888.9", 144115188075855872.0},
        TextCase{"1152921504606848649", 1152921504606848512.0},
        TextCase{"0.000000000000000000001234567890123456789", 1.23456789012345678e-21},
        TextCase{"0.1", 0.1}, TextCase{"1.7976931348623157E308", 1.7976931348623157e308},
        TextCase{"4.9406564584124654E-324", 4.9406564584124654e-324}, TextCase{"1E-400", 0.0},
        TextCase{"-1E-400", -0.0}, TextCase{"1E-99999", 0.0}, TextCase{"1E-32767", 0.0},
        TextCase{"1E-4294967296", 0.0}, TextCase{"1" + Repeat('0', 200) + "E-530", 0.0},
        TextCase{"1" + Repeat('0', 200) + "E-500", 1e-300}));

// Only 255 characters from the first non-blank take part.
INSTANTIATE_TEST_SUITE_P(Window, TextToNumberValue,
                         ::testing::Values(TextCase{Repeat(' ', 300) + "7", 7},
                                           TextCase{"1" + Repeat(' ', 253) + "2", 12},
                                           TextCase{"1" + Repeat(' ', 254) + "2", 1},
                                           TextCase{Repeat('0', 254) + "9", 9},
                                           TextCase{Repeat('0', 255) + "9", 0},
                                           TextCase{"5.5" + Repeat(' ', 252) + "%", 5.5},
                                           TextCase{"&H" + Repeat('0', 252) + "F", 15},
                                           TextCase{"&H" + Repeat('0', 253) + "F", 0}));

// Up to 16 bits of digits read as a signed 16-bit value, so &HFFFF is -1, while &H10000 is 65536
// and the & mark keeps &HFFFF& at 65535. A minus after the H negates in 32 bits instead: &H-FFFF
// is -65535 and &H-FFFFFFFF wraps to 1. Without a letter the digits are octal, so &17 is 15 and &8
// has no digits. Blanks are not skipped after the H, so "&H FF" is 0.
INSTANTIATE_TEST_SUITE_P(
    AmpersandForm, TextToNumberValue,
    ::testing::Values(TextCase{"&HFF", 255}, TextCase{"&hffff", -1}, TextCase{"&HFFFF&", 65535},
                      TextCase{"&H10000", 65536}, TextCase{"&O17", 15}, TextCase{"&17", 15},
                      TextCase{"&o17", 15}, TextCase{"&", 0}, TextCase{"&H", 0}, TextCase{"&Z1", 0},
                      TextCase{"&8", 0}, TextCase{"  &H7FFF", 32767}, TextCase{"&H8000", -32768},
                      TextCase{"&HFFFFFFFF", -1}, TextCase{"&H80000000", -2147483648.0},
                      TextCase{"&H-1", -1}, TextCase{"&H-FFFF", -65535}, TextCase{"&H-FFFFFFFF", 1},
                      TextCase{"&H-80000000", -2147483648.0}, TextCase{"&H+FFFF", -1},
                      TextCase{"&H FF", 0}, TextCase{"&HFFG", 255}, TextCase{"&O78", 7},
                      TextCase{"&H7FFF%", 32767}, TextCase{"&H-8000%", -32768},
                      TextCase{"&HFFFF#", -1}, TextCase{"&H7FFFFFFF&", 2147483647.0},
                      TextCase{"&H0000000000FF", 255}));

struct ErrorCase {
  std::string text;
  ErrorCode expected;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class TextToNumberError : public ::testing::TestWithParam<ErrorCase> {};

// A call that returns normally yields no code, which differs from the expected one, so a missing
// error fails too.
TEST_P(TextToNumberError, Raises) {
  EXPECT_EQ(RaisedBy([&] { TextToNumber(GetParam().text); }), GetParam().expected);
}

// The % and & marks demand digits forming a whole number in range, written without point or
// exponent: "1E3&" fails although 1000 would fit. A lone "-" reads as zero, but "-%" is an error.
// With 251 blanks the % of the 5.5 case is character 255 and still counts; with 252 it falls
// outside the window and the text reads as 5.5.
INSTANTIATE_TEST_SUITE_P(
    TypeMarks, TextToNumberError,
    ::testing::Values(
        ErrorCase{"5.5%", ErrorCode::TypeMismatch}, ErrorCase{"40000%", ErrorCode::TypeMismatch},
        ErrorCase{"7E%", ErrorCode::TypeMismatch}, ErrorCase{"%", ErrorCode::TypeMismatch},
        ErrorCase{"-%", ErrorCode::TypeMismatch}, ErrorCase{"5.%", ErrorCode::TypeMismatch},
        ErrorCase{"-32769%", ErrorCode::TypeMismatch},
        ErrorCase{"3000000000&", ErrorCode::TypeMismatch},
        ErrorCase{"-2147483649&", ErrorCode::TypeMismatch},
        ErrorCase{"1E3&", ErrorCode::TypeMismatch},
        ErrorCase{"5.5" + Repeat(' ', 251) + "%", ErrorCode::TypeMismatch},
        ErrorCase{"&HFFFF%", ErrorCode::TypeMismatch},
        ErrorCase{"&H-8001%", ErrorCode::TypeMismatch},
        ErrorCase{"&HFFFFFFFF&", ErrorCode::TypeMismatch}, ErrorCase{"&%", ErrorCode::TypeMismatch},
        ErrorCase{"&H%", ErrorCode::TypeMismatch}, ErrorCase{"&H&", ErrorCode::TypeMismatch},
        // "-" is reached before "&": a decimal form without digits,
        // and the "&" after it is its type mark.
        ErrorCase{"-&HFF", ErrorCode::TypeMismatch}));

// Overflow wins over a bad type mark, as "1E400%" shows. Size is judged on the whole number and
// not on the exponent: 0.1E310 is 1E309, and 250 nines with E60 come to about 1E310.
// 1.7976931348623159E308 lies just past the largest double.
INSTANTIATE_TEST_SUITE_P(TooLarge, TextToNumberError,
                         ::testing::Values(ErrorCase{"1E400", ErrorCode::Overflow},
                                           ErrorCase{"1.8E308", ErrorCode::Overflow},
                                           ErrorCase{"-1.8E308", ErrorCode::Overflow},
                                           ErrorCase{"1.7976931348623159E308", ErrorCode::Overflow},
                                           ErrorCase{"1E99999", ErrorCode::Overflow},
                                           ErrorCase{"1E4294967296", ErrorCode::Overflow},
                                           ErrorCase{"0.1E310", ErrorCode::Overflow},
                                           ErrorCase{Repeat('9', 250) + "E60", ErrorCode::Overflow},
                                           ErrorCase{"1E400%", ErrorCode::Overflow},
                                           // More than 32 bits of digits in the "&" form.
                                           ErrorCase{"&H100000000", ErrorCode::Overflow},
                                           ErrorCase{"&O40000000000", ErrorCode::Overflow}));

struct RoundCase {
  double value;
  std::optional<std::int32_t> expected;  // nothing: raises 6
};

// The rounded result, or 6 when the case expects none.
template <typename Convert>
void ExpectRounding(const RoundCase& c, Convert convert) {
  // Wide enough for the results of both ToInt16 and ToInt32, so one helper serves both tables.
  std::int32_t result = 0;
  const auto raised = RaisedBy([&] { result = convert(c.value); });
  // The error is asserted first, so the starting 0 is never taken for a rounded result.
  if (c.expected) {
    ASSERT_EQ(raised, std::nullopt) << c.value;
    EXPECT_EQ(result, *c.expected) << c.value;
  } else {
    EXPECT_EQ(raised, ErrorCode::Overflow) << c.value;
  }
}

class ToInt16Rounding : public ::testing::TestWithParam<RoundCase> {};

TEST_P(ToInt16Rounding, RoundsHalfToEvenThenTestsRange) {
  ExpectRounding(GetParam(), [](double value) { return ToInt16(value); });
}

// Rounding comes before the range test, so the two ends differ: -32768.5 rounds to the even -32768
// and fits, while 32767.5 rounds to 32768 and overflows. 0.49999999999999994 is the largest double
// below one half; adding 0.5 and cutting would wrongly give 1. NaN and infinities must raise as
// well, since converting them to an integer is undefined.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToInt16Rounding,
    ::testing::Values(RoundCase{2.5, 2}, RoundCase{3.5, 4}, RoundCase{-2.5, -2}, RoundCase{-0.5, 0},
                      RoundCase{0.49999999999999994, 0}, RoundCase{1.5, 2},
                      RoundCase{32767.4, 32767}, RoundCase{-32768.5, -32768},
                      RoundCase{32767.5, std::nullopt}, RoundCase{-32768.6, std::nullopt},
                      RoundCase{1e300, std::nullopt}, RoundCase{-INFINITY, std::nullopt},
                      RoundCase{NAN, std::nullopt}));

class ToInt32Rounding : public ::testing::TestWithParam<RoundCase> {};

TEST_P(ToInt32Rounding, RoundsHalfToEvenThenTestsRange) {
  ExpectRounding(GetParam(), [](double value) { return ToInt32(value); });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToInt32Rounding,
    ::testing::Values(RoundCase{2.5, 2}, RoundCase{-2.5, -2}, RoundCase{14400, 14400},
                      RoundCase{2147483646.5, 2147483646}, RoundCase{-2147483648.5, INT32_MIN},
                      RoundCase{2147483647.0, INT32_MAX}, RoundCase{2147483647.5, std::nullopt},
                      RoundCase{-2147483648.6, std::nullopt}, RoundCase{4294967295.0, std::nullopt},
                      RoundCase{INFINITY, std::nullopt}, RoundCase{NAN, std::nullopt}));

// The fast reading of a log's figure against the rules it shortcuts: the
// same value or the same error, for the usual figures and every way a
// number can go on past its first digits (texts of fewer and more than
// eight bytes, so both readings of the digits are met).
TEST(ReadFigure, AgreesWithTheRules) {
  // Digit runs of seven, eight and nine characters surround the eight-byte step, and 2147483647
  // and 2147483648 the 32-bit limit. Blanks between digits matter because "12345678 9" is a single
  // number of nine digits.
  const std::string texts[] = {
      "",           " ",          "187",           "187 System: x", "  14400/ARQ", "18432 Sent:",
      "0",          "00000000",   "12345678",      "123456789",     "12345678 9",  "1234567 8",
      "99999999/",  "7.5",        "7 .5",          "7e3",           "7 E3",        "7d1 x",
      "42%",        "42 %",       "42&",           "70000%",        "&H10 x",      "-5 x",
      "+5",         "\t5",        "5\t6",          "5\r6",          "5\n",         "x5",
      "3000000000", "2147483647", "2147483648",    "5/6",           "5 /6 7.5",    "1\x1a",
      "12 3",       "12  ",       "1234567890123",
  };
  for (const std::string& text : texts) {
    std::int32_t by_the_rules = 0;
    // Errors from either step count here: "70000%" fails while the text is read, "3000000000" only
    // in the conversion to 32 bits.
    const std::optional<ErrorCode> rules_error =
        RaisedBy([&] { by_the_rules = ToInt32(TextToNumber(text)); });
    std::int32_t read = 0;
    EXPECT_EQ(RaisedBy([&] { read = ReadFigure(text); }), rules_error) << text;
    // After an error both results are still 0, so comparing them would prove nothing.
    if (!rules_error) {
      EXPECT_EQ(read, by_the_rules) << text;
    }
  }
}

TEST(NumberText, WritesSignPlaceAndDigits) {
  // A number that is not negative gets a blank in the sign's place, zero included. INT32_MIN is
  // listed because its magnitude does not fit in 32 signed bits.
  const std::vector<std::pair<std::int32_t, std::string>> cases = {
      {0, " 0"},
      {7, " 7"},
      {-7, "-7"},
      {-32768, "-32768"},
      {32767, " 32767"},
      {2147483647, " 2147483647"},
      {INT32_MIN, "-2147483648"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(NumberText(value), expected) << value;
}

TEST(DivideWithRemainder, TruncatesTowardZero) {
  struct Case {
    std::int32_t dividend, divisor, quotient, remainder;
  };
  // In each row quotient times divisor plus remainder gives the dividend, and a nonzero remainder
  // takes the dividend's sign: -125 is -2 * 60 - 5, where rounding down would give -3 and 55. For
  // INT32_MIN by 60, -35791394 * 60 is -2147483640, which leaves -8.
  const std::vector<Case> cases = {
      {-1, 60, 0, -1},
      {-125, 60, -2, -5},
      {125, 60, 2, 5},
      {59, 60, 0, 59},
      {3600, 60, 60, 0},
      {0, 60, 0, 0},
      {125, -60, -2, 5},
      {-125, -60, 2, -5},
      {INT32_MIN, 1, INT32_MIN, 0},
      {INT32_MIN, 60, -35791394, -8},
  };
  for (const Case& c : cases) {
    const QuotientRemainder result = DivideWithRemainder(c.dividend, c.divisor);
    EXPECT_EQ(result.quotient, c.quotient) << c.dividend << " / " << c.divisor;
    EXPECT_EQ(result.remainder, c.remainder) << c.dividend << " % " << c.divisor;
  }
}

// The quotient of INT32_MIN and -1 would be 2147483648, one past the largest value. In C++ that
// division and division by zero are both undefined, so each must be caught before dividing.
TEST(DivideWithRemainder, RaisesForZeroAndOverflow) {
  EXPECT_EQ(RaisedBy([] { DivideWithRemainder(60, 0); }), ErrorCode::DivisionByZero);
  EXPECT_EQ(RaisedBy([] { DivideWithRemainder(0, 0); }), ErrorCode::DivisionByZero);
  EXPECT_EQ(RaisedBy([] { DivideWithRemainder(INT32_MIN, -1); }), ErrorCode::Overflow);
}

// The report starts a new column-heading block when the real quotient of its
// counter by 15 equals the whole quotient; that must be the remainder test.
TEST(DivideWithRemainder, HeadingQuotientsAgreeWithRemainder) {
  // Covers every 16-bit counter value. The loop variable must be wider than 16 bits, or it could
  // never exceed INT16_MAX and the loop would not end.
  for (std::int32_t p = INT16_MIN; p <= INT16_MAX; ++p) {
    const QuotientRemainder result = DivideWithRemainder(p, 15);
    // A value that is no multiple of 15 lies at least 1/15 from a whole number, far more than a
    // double's rounding error at this size, so equality means exact division. For 16 it compares
    // 1.0666... with 1, for 30 it compares 2 with 2.
    const bool equal = static_cast<double>(p) / 15.0 == static_cast<double>(result.quotient);
    ASSERT_EQ(equal, result.remainder == 0) << p;
  }
  // Fixed samples back up the loop, which only shows that the two tests agree with each other.
  // Zero counts as a multiple, so a counter of 0 starts a heading block.
  for (std::int32_t p : {0, 15, 30, -15}) EXPECT_EQ(DivideWithRemainder(p, 15).remainder, 0);
  for (std::int32_t p : {1, 7, 14, 16}) EXPECT_NE(DivideWithRemainder(p, 15).remainder, 0);
}

}  // namespace
}  // namespace corvane
