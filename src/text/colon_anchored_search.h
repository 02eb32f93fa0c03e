#pragma once

#include <cstddef>
#include <string_view>

#include "text/case_blind_literal.h"

namespace corvane {

// Finds a pattern that holds a colon in a message, the case of a to z
// aside, without an upper-case copy of the message. The colons of the
// message are the candidates: the pattern is tested where its own colon
// would stand on each, and the candidates inside the opening words the
// message is known to begin with are skipped.
namespace colon_anchored {

// The first place at which the pattern could stand in a message that
// begins with the opening words: where it began inside them, it would have
// to agree with them where the two overlap.
template <UpperWords kOpening, UpperWords kPattern>
consteval std::size_t FirstPossiblePlace() {
  for (std::size_t place = 0;; ++place) {
    bool agrees = true;
    for (std::size_t i = 0; place + i < kOpening.kSize && i < kPattern.kSize; ++i) {
      agrees = agrees && kOpening.bytes[place + i] == kPattern.bytes[i];
    }
    if (agrees) return place;
  }
}

// A loop of its own: string_view's find is not a constant expression in a
// build with the undefined-behaviour sanitizer.
template <UpperWords kPattern>
consteval std::size_t ColonIn() {
  for (std::size_t i = 0; i < kPattern.kSize; ++i) {
    if (kPattern.bytes[i] == ':') return i;
  }
  return std::string_view::npos;
}

template <UpperWords kPattern>
inline constexpr std::size_t kColonIn = ColonIn<kPattern>();

// The first candidate colon: the pattern's own colon at its first
// possible place.
template <UpperWords kOpening, UpperWords kPattern>
inline constexpr std::size_t kFirstColon =
    FirstPossiblePlace<kOpening, kPattern>() + kColonIn<kPattern>;

}  // namespace colon_anchored

// Where the pattern first stands in the message, or npos. The message
// begins with the opening words.
template <UpperWords kOpening, UpperWords kPattern>
std::size_t FindInUpper(std::string_view message) {
  constexpr std::size_t kColon = colon_anchored::kColonIn<kPattern>;
  static_assert(kColon != std::string_view::npos, "the pattern holds a colon");
  for (std::size_t colon = message.find(':', colon_anchored::kFirstColon<kOpening, kPattern>);
       colon != message.npos; colon = message.find(':', colon + 1)) {
    if (BeginsWith<kPattern>(message.substr(colon - kColon))) return colon - kColon;
  }
  return message.npos;
}

// Whether the pattern stands anywhere in the message, which begins with the
// opening words. The candidates are tried from the end, where the mailer
// writes the words asked for.
template <UpperWords kOpening, UpperWords kPattern>
bool HoldsInUpper(std::string_view message) {
  constexpr std::size_t kColon = colon_anchored::kColonIn<kPattern>;
  static_assert(kColon != std::string_view::npos, "the pattern holds a colon");
  constexpr std::size_t kFirst = colon_anchored::kFirstColon<kOpening, kPattern>;
  // kFirst is past the pattern's colon, so colon - 1 never wraps.
  static_assert(kFirst > 0);
  for (std::size_t colon = message.rfind(':'); colon != message.npos && colon >= kFirst;
       colon = message.rfind(':', colon - 1)) {
    if (BeginsWith<kPattern>(message.substr(colon - kColon))) return true;
  }
  return false;
}

}  // namespace corvane
