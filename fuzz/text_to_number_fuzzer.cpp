// TextToNumber never crashes and lets only RuntimeError 6 or 13 out; its
// result is never NaN. A plain integer of up to 15 digits (after leading
// blanks, tabs and line feeds) reads back as exactly that integer. Every
// 32-bit value written by NumberText reads back as itself, also with the
// "&" mark, and ToInt32 gives it back unchanged. ToInt32 of any result
// rounds half to even, or raises 6 when the rounded value is out of range.
// ReadFigure gives what ToInt32 of TextToNumber gives, or raises what it
// raises.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "text/numbers.h"

namespace {

using corvane::ErrorCode;
using corvane::RuntimeError;
using corvane::fuzz::Check;

// The value of an optional "-" and 1 to 15 digits filling the rest of the
// text, read digit by digit; nothing for any other text.
std::optional<double> PlainInteger(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n')) ++at;
  const bool negative = at < text.size() && text[at] == '-';
  if (negative) ++at;
  const std::size_t digits = text.size() - at;
  if (digits < 1 || digits > 15) return std::nullopt;
  std::int64_t value = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return std::nullopt;
    value = value * 10 + (text[at] - '0');
  }
  return static_cast<double>(negative ? -value : value);
}

// ToInt32 rounds to nearest, ties to even, and tests the range afterwards.
void CheckToInt32(double value) {
  const double rounded = std::nearbyint(value);
  const bool in_range = rounded >= -2147483648.0 && rounded <= 2147483647.0;
  try {
    const std::int32_t result = corvane::ToInt32(value);
    Check(in_range && static_cast<double>(result) == rounded, "ToInt32 rounds half to even");
  } catch (const RuntimeError& error) {
    corvane::fuzz::RequireCode(error, {ErrorCode::Overflow});
    Check(!in_range, "ToInt32 raised 6 for a value in range");
  }
}

void CheckText(std::string_view text) {
  try {
    const double value = corvane::TextToNumber(text);
    Check(!std::isnan(value), "TextToNumber gave NaN");
    if (const std::optional<double> expected = PlainInteger(text)) {
      Check(value == *expected, "a plain integer reads back as itself");
    }
    CheckToInt32(value);
  } catch (const RuntimeError& error) {
    corvane::fuzz::RequireCode(error, {ErrorCode::Overflow, ErrorCode::TypeMismatch});
  }
}

void CheckRoundTrip(std::int32_t value) try {
  const std::string text = corvane::NumberText(value);
  const double read = corvane::TextToNumber(text);
  Check(read == static_cast<double>(value), "TextToNumber(NumberText(v)) == v");
  Check(corvane::ToInt32(read) == value, "ToInt32(TextToNumber(NumberText(v))) == v");
  Check(corvane::TextToNumber(text + "&") == static_cast<double>(value),
        "a 32-bit value passes the & mark");
} catch (const RuntimeError&) {
  corvane::fuzz::Fail("NumberText of a 32-bit value does not read back");
}

// Both readings of a log's figure end alike: the same value or the same
// error code.
void CheckFigure(std::string_view text) {
  std::optional<std::int32_t> by_the_rules;
  std::optional<ErrorCode> rules_error;
  try {
    by_the_rules = corvane::ToInt32(corvane::TextToNumber(text));
  } catch (const RuntimeError& error) {
    rules_error = error.Code();
  }
  try {
    const std::int32_t read = corvane::ReadFigure(text);
    Check(by_the_rules == read, "ReadFigure agrees with ToInt32 of TextToNumber");
  } catch (const RuntimeError& error) {
    Check(rules_error == error.Code(), "ReadFigure raises what the rules raise");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckText(text);
  CheckFigure(text);
  if (size >= sizeof(std::int32_t)) {
    std::int32_t value = 0;
    std::memcpy(&value, data, sizeof value);
    CheckRoundTrip(value);
  }
  return 0;
}
