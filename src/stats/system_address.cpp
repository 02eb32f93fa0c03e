#include "stats/system_address.h"

#include "text/text.h"

namespace corvane {

namespace {

constexpr std::size_t kMaxDigits = 5;
constexpr long kMaxNumber = 65535;

// A number of one to five digits at the position, and the position after
// it. Digits run on past the number are no number: the run is one word.
std::optional<long> NumberAt(std::string_view text, std::size_t& position) {
  std::size_t end = position;
  long value = 0;
  while (end < text.size() && IsDigit(text[end])) {
    value = end - position < kMaxDigits ? value * 10 + (text[end] - '0') : kMaxNumber + 1;
    ++end;
  }
  if (end == position || value > kMaxNumber) return std::nullopt;
  position = end;
  return value;
}

bool SeparatorAt(std::string_view text, std::size_t position, char separator) {
  return position < text.size() && text[position] == separator;
}

// The address that begins at the position, if one does.
std::optional<SystemAddress> AddressAt(std::string_view text, std::size_t start) {
  std::size_t position = start;
  const std::optional<long> zone = NumberAt(text, position);
  if (!zone || !SeparatorAt(text, position++, ':')) return std::nullopt;
  const std::optional<long> net = NumberAt(text, position);
  if (!net || !SeparatorAt(text, position++, '/')) return std::nullopt;
  const std::optional<long> node = NumberAt(text, position);
  if (!node) return std::nullopt;
  std::string address =
      std::to_string(*zone) + ":" + std::to_string(*net) + "/" + std::to_string(*node);
  if (SeparatorAt(text, position, '.')) {
    std::size_t after_dot = position + 1;
    if (const std::optional<long> point = NumberAt(text, after_dot)) {
      if (*point != 0) address += "." + std::to_string(*point);
      position = after_dot;
    }
  }
  // The domain runs to the next blank.
  if (SeparatorAt(text, position, '@')) {
    const std::size_t blank = text.find(' ', position);
    position = blank == std::string_view::npos ? text.size() : blank;
  }
  return SystemAddress{std::move(address), start, position - start};
}

}  // namespace

std::optional<SystemAddress> FindSystemAddress(std::string_view text) {
  for (std::size_t start = 0; start < text.size(); ++start) {
    // An address starts where a run of digits does.
    if (!IsDigit(text[start]) || (start > 0 && IsDigit(text[start - 1]))) continue;
    if (std::optional<SystemAddress> found = AddressAt(text, start)) return found;
  }
  return std::nullopt;
}

std::string NameBesideAddress(std::string_view system, const SystemAddress& address) {
  if (address.at >= system.size()) return TrimLeft(TrimRight(system));
  std::string before = TrimLeft(TrimRight(system.substr(0, address.at)));
  std::string after =
      TrimLeft(TrimRight(system.substr(std::min(system.size(), address.at + address.length))));
  if (before.empty()) return after;
  if (after.empty()) return before;
  return before + " " + after;
}

}  // namespace corvane
