#include "stats/columns.h"

#include "stats/session_record.h"
#include "text/numbers.h"
#include "text/text.h"

namespace corvane {

std::string AlignRight(std::string_view text, int width) {
  return RightText(JoinText(BlankText(width), text), width);
}

std::string AlignLeft(std::string_view text, int width) {
  return LeftText(JoinText(text, BlankText(width)), width);
}

std::string Int16OrMissing(std::int16_t value, std::string_view missing_text) {
  return Int32OrMissing(value, missing_text);
}

std::string Int32OrMissing(std::int32_t value, std::string_view missing_text) {
  if (value == MissingNumber) return std::string(missing_text);
  return TrimLeft(NumberText(value));
}

std::string TwoDigits(std::int16_t value) {
  return RightText(JoinText("00", TrimLeft(NumberText(value))), 2);
}

}  // namespace corvane
