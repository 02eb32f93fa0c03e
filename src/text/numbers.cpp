#include "text/numbers.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "text/leading_digits.h"
#include "text/runtime_error.h"
#include "text/text.h"

namespace corvane {

namespace {

// A number never reaches past this many characters from where it starts.
constexpr std::size_t kNumberWindow = 255;
// Digits beyond these are read as zeros.
constexpr int kSignificantDigits = 18;
constexpr int kExponentLimit = 32767;

bool IsLeadingBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Passed over anywhere inside the decimal form.
bool IsIgnored(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsExponentLetter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// The one rule for where a number ends: the bytes in front of which a
// number read so far may still go on are digits, a decimal point, exponent
// letters, type marks and the ignored bytes passed over inside it.
constexpr std::array<bool, 256> kNumberGoesOn = [] {
  std::array<bool, 256> goes_on{};
  for (const char byte : std::string_view("0123456789.EeDd%&\t\n\r ")) {
    goes_on[static_cast<unsigned char>(byte)] = true;
  }
  return goes_on;
}();
bool NumberGoesOn(char c) { return kNumberGoesOn[static_cast<unsigned char>(c)]; }

// Walks a window of text, passing over the ignored characters on request.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  // The next character that is not ignored, or '\0' at the end of the window.
  char PeekPastIgnored() {
    while (pos_ < text_.size() && IsIgnored(text_[pos_])) ++pos_;
    return Peek();
  }
  char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  void Advance() { ++pos_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The type mark demands a whole number in its range; any other character
// after the number has no effect.
void CheckTypeMark(char mark, bool whole, double value) {
  if (mark == '%') {
    if (!whole || value < -32768.0 || value > 32767.0) throw RuntimeError(ErrorCode::TypeMismatch);
  } else if (mark == '&') {
    if (!whole || value < -2147483648.0 || value > 2147483647.0) {
      throw RuntimeError(ErrorCode::TypeMismatch);
    }
  }
}

// The nearest double to digits * 10^exponent, the digits being 1 to 18
// without a leading zero.
double DecimalValue(const char* digits, int digit_count, int exponent) {
  if (exponent == 0) {
    // Below 10^18, so the integer conversion is exact or correctly rounded.
    std::uint64_t whole = 0;
    for (int i = 0; i < digit_count; ++i) {
      whole = whole * 10 + static_cast<std::uint64_t>(digits[i] - '0');
    }
    return static_cast<double>(whole);
  }
  // The leading digit's power of ten decides the far ends, so from_chars
  // never sees an exponent of thousands.
  const int leading_power = digit_count - 1 + exponent;
  if (leading_power > 308) throw RuntimeError(ErrorCode::Overflow);
  if (leading_power < -325) return 0.0;

  char buffer[kSignificantDigits + 8];
  char* end = buffer;
  for (int i = 0; i < digit_count; ++i) *end++ = digits[i];
  *end++ = 'e';
  end = std::to_chars(end, buffer + sizeof buffer, exponent).ptr;

  double value = 0.0;
  const auto result = std::from_chars(buffer, end, value);
  if (result.ec == std::errc::result_out_of_range) {
    if (leading_power > 0) throw RuntimeError(ErrorCode::Overflow);
    return 0.0;
  }
  return value;
}

double ReadDecimalForm(std::string_view window) {
  Cursor cursor(window);

  bool negative = false;
  char c = cursor.PeekPastIgnored();
  if (c == '+' || c == '-') {
    negative = c == '-';
    cursor.Advance();
  }

  char digits[kSignificantDigits];
  int digit_count = 0;
  bool any_digit = false;
  bool point = false;
  // Power of ten that the kept digits are to be scaled by.
  int scale = 0;
  for (c = cursor.PeekPastIgnored();; c = cursor.PeekPastIgnored()) {
    if (IsDigit(c)) {
      any_digit = true;
      if (c == '0' && digit_count == 0) {
        if (point) --scale;
      } else if (digit_count < kSignificantDigits) {
        digits[digit_count++] = c;
        if (point) --scale;
      } else if (!point) {
        ++scale;
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    cursor.Advance();
  }

  bool exponent_letter = false;
  int exponent = 0;
  if (IsExponentLetter(c)) {
    exponent_letter = true;
    cursor.Advance();
    bool exponent_negative = false;
    c = cursor.PeekPastIgnored();
    if (c == '+' || c == '-') {
      exponent_negative = c == '-';
      cursor.Advance();
    }
    for (c = cursor.PeekPastIgnored(); IsDigit(c); c = cursor.PeekPastIgnored()) {
      exponent = exponent * 10 + (c - '0');
      if (exponent > kExponentLimit) exponent = kExponentLimit;
      cursor.Advance();
    }
    if (exponent_negative) exponent = -exponent;
  }

  double value = 0.0;
  if (any_digit) {
    if (digit_count > 0) value = DecimalValue(digits, digit_count, scale + exponent);
    if (negative) value = -value;
  }

  CheckTypeMark(c, any_digit && !point && !exponent_letter, value);
  return value;
}

int DigitValue(char c, int base) {
  int value = base;
  if (IsDigit(c)) {
    value = c - '0';
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  }
  return value < base ? value : -1;
}

// The window starts at the "&". Nothing is passed over here.
double ReadAmpersandForm(std::string_view window) {
  std::size_t pos = 1;
  int base = 8;
  if (pos < window.size()) {
    const char letter = window[pos];
    if (letter == 'H' || letter == 'h') {
      base = 16;
      ++pos;
    } else if (letter == 'O' || letter == 'o') {
      ++pos;
    }
  }

  bool negative = false;
  if (pos < window.size() && (window[pos] == '+' || window[pos] == '-')) {
    negative = window[pos] == '-';
    ++pos;
  }

  std::uint64_t magnitude = 0;
  bool any_digit = false;
  for (; pos < window.size(); ++pos) {
    const int digit = DigitValue(window[pos], base);
    if (digit < 0) break;
    any_digit = true;
    magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    // More than 32 bits of digits is taken as too large rather than cut.
    if (magnitude > 0xFFFF'FFFFu) throw RuntimeError(ErrorCode::Overflow);
  }

  const char mark = pos < window.size() ? window[pos] : '\0';
  const double read = negative ? -static_cast<double>(magnitude) : static_cast<double>(magnitude);
  CheckTypeMark(mark, any_digit, read);

  const auto bits = static_cast<std::uint32_t>(magnitude);
  if (negative) return static_cast<double>(static_cast<std::int32_t>(0u - bits));
  if (bits <= 0xFFFFu && mark != '&') {
    return static_cast<double>(static_cast<std::int16_t>(static_cast<std::uint16_t>(bits)));
  }
  return static_cast<double>(static_cast<std::int32_t>(bits));
}

}  // namespace

namespace {

// The log's figures are nearly all a short run of digits followed by a
// character that cannot continue a number ("14400/ARQ", "187 System").
// Such a run is read straight; anything else takes the full reading.
std::optional<double> ReadPlainWholeNumber(std::string_view window) {
  constexpr std::size_t kMostDigits = 9;  // stays exact in 32 bits
  std::size_t pos = 0;
  std::uint32_t value = 0;
  while (pos < window.size() && pos < kMostDigits && IsDigit(window[pos])) {
    value = value * 10 + static_cast<std::uint32_t>(window[pos] - '0');
    ++pos;
  }
  if (pos == 0) return std::nullopt;
  while (pos < window.size() && IsIgnored(window[pos])) ++pos;
  if (pos < window.size() && NumberGoesOn(window[pos])) return std::nullopt;
  return static_cast<double>(value);
}

}  // namespace

double TextToNumber(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && IsLeadingBlank(text[start])) ++start;
  const std::string_view window = text.substr(start, kNumberWindow);
  if (!window.empty() && window.front() == '&') return ReadAmpersandForm(window);
  if (const std::optional<double> plain = ReadPlainWholeNumber(window)) return *plain;
  return ReadDecimalForm(window);
}

// The rounding mode is never changed from the default, so nearbyint rounds
// ties to even. NaN fails both comparisons and is out of range too.
std::int16_t ToInt16(double value) {
  const double rounded = std::nearbyint(value);
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) throw RuntimeError(ErrorCode::Overflow);
  return static_cast<std::int16_t>(rounded);
}

// The fast reading of a figure: blanks, at most eight digits and blanks,
// then the end or a byte that cannot go on; anything else is read by the
// rules.
std::int32_t ReadFigure(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  LeadingDigits digits{0, 0};
  if (std::endian::native == std::endian::little && text.size() - at >= 8) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, text.data() + at, 8);
    digits = LeadingDigitsOf(eight);
  } else {
    while (at + digits.count < text.size() && IsDigit(text[at + digits.count]) &&
           digits.count < 8) {
      digits.value = digits.value * 10 + (text[at + digits.count] - '0');
      ++digits.count;
    }
  }
  at += digits.count;
  while (at < text.size() && text[at] == ' ') ++at;
  if (digits.count != 0 && (at == text.size() || !NumberGoesOn(text[at]))) return digits.value;
  return ToInt32(TextToNumber(text));
}

std::int32_t ToInt32(double value) {
  const double rounded = std::nearbyint(value);
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) {
    throw RuntimeError(ErrorCode::Overflow);
  }
  return static_cast<std::int32_t>(rounded);
}

std::string NumberText(std::int32_t value) {
  char buffer[12];
  buffer[0] = value < 0 ? '-' : ' ';
  // Widened so that the most negative value has a magnitude.
  const std::int64_t magnitude = value < 0 ? -static_cast<std::int64_t>(value) : value;
  char* end = std::to_chars(buffer + 1, buffer + sizeof buffer, magnitude).ptr;
  return std::string(buffer, end);
}

QuotientRemainder DivideWithRemainder(std::int32_t dividend, std::int32_t divisor) {
  if (divisor == 0) throw RuntimeError(ErrorCode::DivisionByZero);
  // The one quotient that does not fit in 32 bits.
  if (divisor == -1 && dividend == INT32_MIN) throw RuntimeError(ErrorCode::Overflow);
  return {dividend / divisor, dividend % divisor};
}

}  // namespace corvane
