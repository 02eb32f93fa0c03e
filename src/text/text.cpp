/*
 * Searches, cuts, trims, pads and joins byte strings for callers that count positions from 1. The
 * public functions share no state: they take views and hand back a new string or a number. Bad
 * counts and overlong joins raise ArgumentOutOfRange, while a count past the end of the text is
 * cut to what is there.
 */
#include "text/text.h"

#include <algorithm>

#include "text/runtime_error.h"

namespace corvane {

namespace {

// Must run before a count is cast to std::size_t: -1 would become a huge value, and LeftText would
// return the whole text.
void RequireCount(int count) {
  if (count < 0) throw RuntimeError(ErrorCode::ArgumentOutOfRange);
}

}  // namespace

// Looking for "C" in "ABC" finds offset 2 and returns 3. An empty text gives 0 even for an empty
// pattern, which find would place at offset 0.
int FindText(std::string_view text, std::string_view pattern) {
  if (text.empty()) return 0;
  const std::size_t found = text.find(pattern);
  return found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
}

std::string LeftText(std::string_view text, int count) {
  RequireCount(count);
  return std::string(text.substr(0, static_cast<std::size_t>(count)));
}

std::string RightText(std::string_view text, int count) {
  RequireCount(count);
  // Without the minimum, 3 bytes and a count of 5 would wrap the subtraction below.
  const std::size_t keep = std::min(text.size(), static_cast<std::size_t>(count));
  return std::string(text.substr(text.size() - keep));
}

std::string MidText(std::string_view text, int start, int count) {
  RequireCount(count);
  if (start < 1) throw RuntimeError(ErrorCode::ArgumentOutOfRange);
  const auto offset = static_cast<std::size_t>(start - 1);
  // substr throws std::out_of_range for an offset beyond the size, so a start past the end is
  // answered here with an empty text.
  if (offset >= text.size()) return {};
  return std::string(text.substr(offset, static_cast<std::size_t>(count)));
}

std::string BlankText(int count) {
  RequireCount(count);
  return std::string(static_cast<std::size_t>(count), ' ');
}

std::string TrimLeft(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string TrimRight(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

std::string UpperText(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), UpperLetter);
  return upper;
}

std::string JoinText(std::string_view first, std::string_view second) {
  // A joined length of exactly 32767 still passes.
  if (first.size() + second.size() > static_cast<std::size_t>(kMaxTextLength)) {
    throw RuntimeError(ErrorCode::ArgumentOutOfRange);
  }
  std::string joined;
  joined.reserve(first.size() + second.size());
  joined.append(first).append(second);
  return joined;
}

}  // namespace corvane
