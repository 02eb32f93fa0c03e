#include "stats/columns.h"

#include <algorithm>

#include "stats/session_record.h"
#include "text/numbers.h"
#include "text/text.h"

namespace corvane {

// Both are the blanks-joined-then-cut rule, built in place so that a row
// costs no temporary texts.
std::string AlignRight(std::string_view text, int width) {
  std::string aligned = BlankText(width);
  const std::size_t kept = std::min(text.size(), aligned.size());
  aligned.replace(aligned.size() - kept, kept, text.substr(text.size() - kept));
  return aligned;
}

std::string AlignLeft(std::string_view text, int width) {
  std::string aligned = BlankText(width);
  const std::size_t kept = std::min(text.size(), aligned.size());
  aligned.replace(0, kept, text.substr(0, kept));
  return aligned;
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
