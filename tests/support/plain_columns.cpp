/*
 * Builds the text of figures by simple string steps, with the missing text in place of an
 * unavailable number.
 */
#include "support/plain_columns.h"

#include "stats/session_record.h"
#include "text/numbers.h"
#include "text/text.h"

namespace corvane::testing {

namespace {

// NumberText without its leading blank.
std::string DecimalText(std::int32_t value) { return TrimLeft(NumberText(value)); }

}  // namespace

std::string Int16OrMissing(std::int16_t value, std::string_view missing_text) {
  // Widening keeps the value, so -1 is still recognised as missing.
  return Int32OrMissing(value, missing_text);
}

std::string Int32OrMissing(std::int32_t value, std::string_view missing_text) {
  if (value == MissingNumber) return std::string(missing_text);
  return DecimalText(value);
}

std::string TwoDigits(std::int16_t value) {
  const std::string text = "00" + DecimalText(value);
  // 5 gives "005" and then "05"; 123 gives "00123" and then "23". A missing figure is not treated
  // specially here.
  return text.substr(text.size() - 2);
}

}  // namespace corvane::testing
