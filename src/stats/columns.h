#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

// Report columns never widen: a text that is too long loses characters at
// its start (right-aligned) or at its end (left-aligned).
std::string AlignRight(std::string_view text, int width);
std::string AlignLeft(std::string_view text, int width);

// -1 marks a figure that is not available; it is shown as the missing text.
std::string Int16OrMissing(std::int16_t value, std::string_view missing_text);
std::string Int32OrMissing(std::int32_t value, std::string_view missing_text);

// Exactly two characters: the last two of "00" and the decimal text.
std::string TwoDigits(std::int16_t value);

}  // namespace corvane
