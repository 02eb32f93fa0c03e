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

// The same rules, written in place into a row whose room has been made:
// exactly width bytes, returning the end of what was written. A row built
// this way makes no temporary texts.
char* PutAlignedRight(char* out, std::string_view text, std::size_t width);
char* PutAlignedLeft(char* out, std::string_view text, std::size_t width);

// AlignRight of Int32OrMissing, written in place: digits that do not fit
// are the ones cut, as the rule cuts a text from its start.
char* PutFigureRight(char* out, std::int32_t value, std::string_view missing_text,
                     std::size_t width);

// TwoDigits, written in place: exactly two bytes.
char* PutTwoDigits(char* out, std::int16_t value);

}  // namespace corvane
