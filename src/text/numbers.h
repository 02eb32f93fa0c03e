#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

// Reads the number the text begins with; what follows it is ignored, except
// a "%" or "&" type mark. Raises 6 (too large) or 13 (type mark).
double TextToNumber(std::string_view text);

// Round half to even; the range test is made on the rounded value (6).
std::int16_t ToInt16(double value);
std::int32_t ToInt32(double value);

// A figure of the log: ToInt32(TextToNumber(text)), with the usual figure,
// a few digits after blanks, read straight.
std::int32_t ReadFigure(std::string_view text);

// A sign place (blank or "-") and the decimal digits.
std::string NumberText(std::int32_t value);

struct QuotientRemainder {
  std::int32_t quotient = 0;
  std::int32_t remainder = 0;
};

// Truncates toward zero; the remainder takes the dividend's sign (11 for 0).
QuotientRemainder DivideWithRemainder(std::int32_t dividend, std::int32_t divisor);

}  // namespace corvane
