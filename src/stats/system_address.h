#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// A FidoNet address found in a system text: "zone:net/node" or
// "zone:net/node.point", optionally followed by "@domain".
struct SystemAddress {
  // Without the domain, each number without leading zeros, and without a
  // point 0, which is the node itself: "9:99/1".
  std::string address;
  // Where the address stands in the text, its domain included.
  std::size_t at = 0;
  std::size_t length = 0;
};

// The first address in the text; nothing when it holds none. Each number
// has one to five digits and is at most 65535, as FidoNet's are.
std::optional<SystemAddress> FindSystemAddress(std::string_view text);

// The system's name beside its address: the shown system text with the
// address taken out where it stands in it, blanks trimmed. "Tern Island "
// (of "Tern Island @ 9:99/1") is "Tern Island"; "9:99/1" alone has none.
std::string NameBesideAddress(std::string_view system, const SystemAddress& address);

}  // namespace corvane
