#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::testing {

// The plain forms of the report's figures, as the rules say them, that the
// in-place writers are tested against. -1 marks a figure that is not
// available; it is shown as the missing text.
std::string Int16OrMissing(std::int16_t value, std::string_view missing_text);
std::string Int32OrMissing(std::int32_t value, std::string_view missing_text);

// Exactly two characters: the last two of "00" and the decimal text.
std::string TwoDigits(std::int16_t value);

}  // namespace corvane::testing
