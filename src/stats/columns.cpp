#include "stats/columns.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "stats/session_record.h"
#include "text/runtime_error.h"

namespace corvane {

namespace {

// The decimal digits with "-" in front of a negative value and no blank:
// the trimmed NumberText.
std::string_view DecimalText(std::int32_t value, DecimalDigits& digits) {
  char* end = std::to_chars(std::begin(digits.bytes), std::end(digits.bytes), value).ptr;
  return {digits.bytes, static_cast<std::size_t>(end - digits.bytes)};
}

// A negative width is refused as the padding's BlankText would refuse it.
std::size_t WidthOf(int width) {
  if (width < 0) throw RuntimeError(ErrorCode::ArgumentOutOfRange);
  return static_cast<std::size_t>(width);
}

}  // namespace

// Padding with blanks and keeping the last (or first) width characters.
char* PutAlignedRight(char* out, std::string_view text, std::size_t width) {
  const std::size_t kept = std::min(text.size(), width);
  std::memset(out, ' ', width - kept);
  std::memcpy(out + (width - kept), text.data() + (text.size() - kept), kept);
  return out + width;
}

char* PutAlignedLeft(char* out, std::string_view text, std::size_t width) {
  const std::size_t kept = std::min(text.size(), width);
  std::memcpy(out, text.data(), kept);
  std::memset(out + kept, ' ', width - kept);
  return out + width;
}

char* PutFigureRight(char* out, std::int32_t value, std::string_view missing_text,
                     std::size_t width) {
  if (value == MissingNumber) return PutAlignedRight(out, missing_text, width);
  char* const end = out + width;
  char* at = end;
  // Widened, so that the most negative value has a magnitude.
  auto magnitude =
      static_cast<std::uint64_t>(value < 0 ? -static_cast<std::int64_t>(value) : value);
  do {
    if (at == out) return end;
    *--at = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0 && at != out) *--at = '-';
  std::memset(out, ' ', static_cast<std::size_t>(at - out));
  return end;
}

std::string AlignRight(std::string_view text, int width) {
  std::string aligned(WidthOf(width), ' ');
  PutAlignedRight(aligned.data(), text, aligned.size());
  return aligned;
}

std::string AlignLeft(std::string_view text, int width) {
  std::string aligned(WidthOf(width), ' ');
  PutAlignedLeft(aligned.data(), text, aligned.size());
  return aligned;
}

std::string_view Int32OrMissingView(std::int32_t value, std::string_view missing_text,
                                    DecimalDigits& digits) {
  if (value == MissingNumber) return missing_text;
  return DecimalText(value, digits);
}

std::string Int16OrMissing(std::int16_t value, std::string_view missing_text) {
  return Int32OrMissing(value, missing_text);
}

std::string Int32OrMissing(std::int32_t value, std::string_view missing_text) {
  DecimalDigits digits;
  return std::string(Int32OrMissingView(value, missing_text, digits));
}

std::string TwoDigits(std::int16_t value) {
  DecimalDigits digits;
  const std::string_view text = DecimalText(value, digits);
  if (text.size() >= 2) return std::string(text.substr(text.size() - 2));
  return "0" + std::string(text);
}

}  // namespace corvane
