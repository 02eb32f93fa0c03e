#pragma once

#include <string>
#include <string_view>

namespace corvane {

// Appends the text, a string of code page 437 bytes, as UTF-8: the upper
// half (128 to 255) becomes the letters, signs and box drawings it stands
// for; bytes below 128 are ASCII and stay as they are, control bytes too.
void AppendUtf8FromCodePage437(std::string& out, std::string_view text);

}  // namespace corvane
