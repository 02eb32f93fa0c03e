#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace corvane {

// A text as it stands, written from out; returns its end. Texts of up to
// 16 bytes (days, times, directions, names cut to a column) are copied by
// two moves of a fixed size that may overlap, which the compiler makes
// without a call.
inline char* PutText(char* out, std::string_view text) {
  const std::size_t size = text.size();
  const char* from = text.data();
  if (size >= 8 && size <= 16) {
    std::memcpy(out, from, 8);
    std::memcpy(out + size - 8, from + size - 8, 8);
  } else if (size >= 4 && size < 8) {
    std::memcpy(out, from, 4);
    std::memcpy(out + size - 4, from + size - 4, 4);
  } else if (size >= 2 && size < 4) {
    std::memcpy(out, from, 2);
    std::memcpy(out + size - 2, from + size - 2, 2);
  } else if (size == 1) {
    *out = *from;
  } else if (size > 16) {
    std::memcpy(out, from, size);
  }
  return out + size;
}

// Replaces a text that is replaced on nearly every line: a value of the
// same length then costs a copy of its bytes only.
inline void AssignText(std::string& text, std::string_view value) {
  if (text.size() != value.size()) text.resize(value.size());
  PutText(text.data(), value);
}

// AssignText for a text whose values have kSize bytes (a day, a time, a
// direction) when both the old and the new one have: one copy of a size
// known here.
template <std::size_t kSize>
void AssignSized(std::string& text, std::string_view value) {
  if (text.size() == kSize && value.size() == kSize) {
    std::memcpy(text.data(), value.data(), kSize);
  } else {
    AssignText(text, value);
  }
}

}  // namespace corvane
