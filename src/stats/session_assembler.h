#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "io/text_file.h"
#include "stats/binkd_line.h"
#include "stats/binkd_sessions.h"
#include "stats/binkley_line.h"
#include "stats/session_record.h"
#include "text/word_places.h"

namespace corvane {

// The opening words of the six kinds of message, as numbers of four bytes
// in the machine's own order, for a test of the whole word at once.
namespace opening_words {

inline std::uint32_t WordAt(const char* bytes) {
  std::uint32_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// OR 0x20 makes A to Z lower case and leaves a to z and the blank as they
// are, so each kind's opening word folds to one of these. Other bytes may
// fold onto them too (a NUL onto the blank): such a line is passed over by
// the kind's own test.
inline constexpr std::uint32_t kFold = FourByteWord("    ");
inline constexpr std::uint32_t kRing = FourByteWord("ring");
inline constexpr std::uint32_t kNoDial = FourByteWord("no d");
inline constexpr std::uint32_t kDialing = FourByteWord("dial");
inline constexpr std::uint32_t kConnect = FourByteWord("conn");
inline constexpr std::uint32_t kTotals = FourByteWord("rece");
inline constexpr std::uint32_t kClosing = FourByteWord("seco");
inline constexpr std::uint32_t kBink = FourByteWord(binkley_line::kTag);

// The six folded words, spread so that a line's word is compared with the
// one kind it could be. Every folded byte has 0x20 set, so no word is 0.
inline constexpr WordPlaces kPlaces = SpreadOverPlaces(
    std::array<std::uint32_t, 6>{kRing, kNoDial, kDialing, kConnect, kTotals, kClosing});
inline bool IsAKindsWord(std::uint32_t folded) { return kPlaces.Holds(folded); }

}  // namespace opening_words

// Assembles sessions from log lines: each kind of line sets its part of
// the record, and the closing line hands the record to the sink. A line in
// binkd's form goes to binkd's sessions instead.
class SessionAssembler final : public LineVisitor {
 public:
  explicit SessionAssembler(SessionSink& sink) : sink_(sink), binkd_(sink) {}

  // Most lines of a log are of no kind; they are passed over by one test
  // with no branch inside, and the rest go to the one kind their opening
  // word can be. A Binkley line of no kind costs one more test, of the "["
  // a binkd line has where the tag stands.
  [[gnu::always_inline]] void LineRead(std::string_view line) override {
    if (MayBeOfAKind(line)) {
      TreatLineOfAKind(line);
    } else if (binkd_line::MayBeBinkdLine(line)) {
      TreatBinkdLine(line);
    }
  }

  BinkdSessions& Binkd() { return binkd_; }

  // What each kind does to the record, whichever path found the values
  // (LineRead, or the plain TreatLineByTheTable it is tested against).
  void SetDirection(std::string_view direction);
  void TakeConnect(std::int32_t speed, std::string_view start_time);
  void TakeTotals(std::int32_t received, std::int32_t sent);
  void CloseSession(std::string_view day, std::string_view end_time, std::int32_t seconds,
                    std::string_view system, std::string_view system_text);

  static constexpr std::string_view kInbound = "In ";
  static constexpr std::string_view kOutbound = "Out";

 private:
  // False only for a line that no kind's test can pass: a tag other than
  // "BINK", a message shorter than every opening word, or one whose first
  // four bytes begin none of them.
  static bool MayBeOfAKind(std::string_view line) {
    using namespace opening_words;
    using namespace binkley_line;
    if (line.size() < kMessageOffset + 4) return false;
    const bool tagged = WordAt(line.data() + kTagOffset) == kBink;
    return tagged & IsAKindsWord(WordAt(line.data() + kMessageOffset) | kFold);
  }

  void TreatLineOfAKind(std::string_view line);
  // Out of line, so that the tests in front of it stay small enough to sit
  // in the read loop.
  // Takes a line that binkd_line::MayBeBinkdLine has passed.
  [[gnu::noinline]] void TreatBinkdLine(std::string_view line);
  [[gnu::noinline]] void TreatBinkdLineOfAKind(std::string_view line, std::size_t message);
  void TreatTotalsLine(std::string_view message);
  void TreatClosingLine(std::string_view line, std::string_view message);

  SessionSink& sink_;
  SessionRecord record_;
  BinkdSessions binkd_;
};

}  // namespace corvane
