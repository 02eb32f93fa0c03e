#include "stats/log_scan.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "io/console.h"
#include "stats/columns.h"
#include "text/numbers.h"
#include "text/text.h"

namespace corvane {

namespace {

// Column layout of a Binkley log line, counted from 0 here.
constexpr std::size_t kDayOffset = 2;
constexpr std::size_t kDayLength = 6;
constexpr std::size_t kTimeOffset = 9;
constexpr std::size_t kTimeLength = 5;

constexpr std::string_view kInbound = "In ";
constexpr std::string_view kOutbound = "Out";
static_assert(kInbound.size() == kOutbound.size());

// Words given in upper case, for comparing with a text the case of a to z
// aside. They are compared eight bytes at a time: a letter's byte is
// folded by OR 0x20, which is exact for letters, and any other is compared
// as it stands.
template <std::size_t N>
struct UpperWords {
  static constexpr std::size_t kSize = N - 1;
  static_assert(kSize >= 1 && kSize <= 16);
  // Implicit, so that a literal can be the template argument.
  consteval UpperWords(const char (&upper)[N]) {
    for (std::size_t i = 0; i < kSize; ++i) bytes[i] = upper[i];
  }
  char bytes[kSize] = {};
};

// The eight bytes of the words from first on (zero past their end): as
// they stand, as the OR that folds the letters among them, or as the AND
// that keeps as many bytes of a text as there are words.
enum class WordBytes { Lowered, FoldMask, KeepMask };
template <UpperWords kWords>
consteval std::uint64_t EightBytes(std::size_t first, WordBytes which) {
  std::array<char, 8> eight{};
  for (std::size_t i = 0; i < 8 && first + i < kWords.kSize; ++i) {
    const char byte = kWords.bytes[first + i];
    const char fold = byte >= 'A' && byte <= 'Z' ? ' ' : '\0';
    switch (which) {
      case WordBytes::Lowered:
        eight[i] = static_cast<char>(byte | fold);
        break;
      case WordBytes::FoldMask:
        eight[i] = fold;
        break;
      case WordBytes::KeepMask:
        eight[i] = '\xff';
        break;
    }
  }
  return std::bit_cast<std::uint64_t>(eight);
}

// Where the text has eight bytes from first on, they are read at once (a
// narrower copy into a word on the stack would make the CPU wait for it).
template <UpperWords kWords, std::size_t kFirst>
bool EightMatch(std::string_view text) {
  constexpr std::size_t kCount = kWords.kSize - kFirst < 8 ? kWords.kSize - kFirst : 8;
  std::uint64_t eight = 0;
  if (text.size() >= kFirst + 8) {
    std::memcpy(&eight, text.data() + kFirst, 8);
    eight &= EightBytes<kWords>(kFirst, WordBytes::KeepMask);
  } else {
    std::memcpy(&eight, text.data() + kFirst, kCount);
  }
  return (eight | EightBytes<kWords>(kFirst, WordBytes::FoldMask)) ==
         EightBytes<kWords>(kFirst, WordBytes::Lowered);
}

// True when the text begins with the words, the case of a to z aside: what
// StartsWithIgnoringCase says, with the words' bytes folded at compile time.
template <UpperWords kWords>
bool BeginsWith(std::string_view text) {
  if (text.size() < kWords.kSize) return false;
  const bool first_eight = EightMatch<kWords, 0>(text);
  if constexpr (kWords.kSize <= 8) return first_eight;
  constexpr std::size_t kLastEight = kWords.kSize > 8 ? kWords.kSize - 8 : 0;
  return first_eight && EightMatch<kWords, kLastEight>(text);
}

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

// The high bit of every byte of the eight that equals the byte, and no
// other bit.
constexpr std::uint64_t kEachByte = 0x0101010101010101;
std::uint64_t BytesEqualTo(std::uint64_t eight, char byte) {
  const std::uint64_t zero_where_equal = eight ^ (kEachByte * static_cast<unsigned char>(byte));
  return ~(((zero_where_equal & 0x7F * kEachByte) + 0x7F * kEachByte) | zero_where_equal |
           0x7F * kEachByte);
}

// The first place of the byte at or after from, or npos: what find says,
// eight bytes at a time and without a call, for the short distances of a
// log line.
std::size_t FindByte(std::string_view text, char byte, std::size_t from) {
  if constexpr (std::endian::native == std::endian::little) {
    for (; from + 8 <= text.size(); from += 8) {
      std::uint64_t eight;
      std::memcpy(&eight, text.data() + from, 8);
      if (const std::uint64_t found = BytesEqualTo(eight, byte)) {
        return from + static_cast<std::size_t>(std::countr_zero(found)) / 8;
      }
    }
  }
  for (; from < text.size(); ++from) {
    if (text[from] == byte) return from;
  }
  return text.npos;
}

// The last place of the byte at or before last, or npos: what rfind says,
// the same way.
std::size_t FindByteBackward(std::string_view text, char byte, std::size_t last) {
  if (text.empty()) return text.npos;
  std::size_t end = std::min(last, text.size() - 1) + 1;
  if constexpr (std::endian::native == std::endian::little) {
    for (; end >= 8; end -= 8) {
      std::uint64_t eight;
      std::memcpy(&eight, text.data() + end - 8, 8);
      if (const std::uint64_t found = BytesEqualTo(eight, byte)) {
        return end - 1 - static_cast<std::size_t>(std::countl_zero(found)) / 8;
      }
    }
  }
  while (end > 0) {
    if (text[--end] == byte) return end;
  }
  return text.npos;
}

// Every pattern holds a colon, which is rare in a message, so the places
// where a pattern may stand are found by its colon.
template <UpperWords kPattern>
constexpr std::size_t kColonIn = std::string_view(kPattern.bytes, kPattern.kSize).find(':');

// Where the pattern, given in upper case, first stands in the message made
// upper case, without making the copy; npos when it does not. The message
// begins with the opening words.
template <UpperWords kOpening, UpperWords kPattern>
std::size_t FindInUpper(std::string_view message) {
  constexpr std::size_t kColon = kColonIn<kPattern>;
  constexpr std::size_t kFirst = FirstPossiblePlace<kOpening, kPattern>() + kColon;
  for (std::size_t colon = FindByte(message, ':', kFirst); colon != message.npos;
       colon = FindByte(message, ':', colon + 1)) {
    if (BeginsWith<kPattern>(message.substr(colon - kColon))) return colon - kColon;
  }
  return message.npos;
}

// Whether the pattern stands anywhere in the message made upper case. The
// places are tried from the end, where the mailer writes the words asked
// for.
template <UpperWords kOpening, UpperWords kPattern>
bool HoldsInUpper(std::string_view message) {
  constexpr std::size_t kColon = kColonIn<kPattern>;
  constexpr std::size_t kFirst = FirstPossiblePlace<kOpening, kPattern>() + kColon;
  for (std::size_t colon = FindByteBackward(message, ':', message.npos);
       colon != message.npos && colon >= kFirst;
       colon = FindByteBackward(message, ':', colon - 1)) {
    if (BeginsWith<kPattern>(message.substr(colon - kColon))) return true;
  }
  return false;
}

// The text from the character after the first occurrence of the marker; the
// whole text when the marker is absent.
std::string_view After(std::string_view text, char marker) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == marker) return text.substr(at + 1);
  }
  return text;
}

// "The number in X": what X begins with, rounded to 32 bits; 0 for none.
std::int32_t NumberByTheRules(std::string_view text) { return ToInt32(TextToNumber(text)); }

constexpr bool IsDigit(char byte) { return byte >= '0' && byte <= '9'; }

// The bytes in front of which a number read so far may still go on for
// TextToNumber: digits, a decimal point, exponent letters, type marks and
// the bytes that it passes over inside a number.
constexpr std::array<bool, 256> kNumberGoesOn = [] {
  std::array<bool, 256> goes_on{};
  for (const char byte : std::string_view("0123456789.EeDd%&\t\n\r ")) {
    goes_on[static_cast<unsigned char>(byte)] = true;
  }
  return goes_on;
}();

// The digits that eight bytes (in memory order) begin with: how many, and
// their value. Each byte is tested and the digits are combined all at
// once, without a branch on how many there are.
struct LeadingDigits {
  std::size_t count;
  std::int32_t value;
};
LeadingDigits LeadingDigitsOf(std::uint64_t eight) {
  constexpr std::uint64_t kEach = 0x0101010101010101;
  // A byte is a digit when its high half is 3 and its low half at most 9;
  // its byte of other is 0 exactly then.
  const std::uint64_t other = ((eight & 0xF0 * kEach) ^ 0x30 * kEach) |
                              (((eight & 0x0F * kEach) + 0x06 * kEach) & 0xF0 * kEach);
  // The high bit of every byte of other that is not 0.
  const std::uint64_t marks = (other | ((other & 0x7F * kEach) + 0x7F * kEach)) & 0x80 * kEach;
  const auto count = static_cast<std::size_t>(std::countr_zero(marks)) / 8;
  if (count == 0) return {0, 0};
  // The digits moved to the top, so the bytes below them read as leading
  // zeros; then pairs, fours and eights of digits are combined.
  std::uint64_t digits = (eight << (8 * (8 - count))) & 0x0F * kEach;
  digits = (digits * 2561) >> 8;
  digits = ((digits & 0x00FF00FF00FF00FF) * 6553601) >> 16;
  digits = ((digits & 0x0000FFFF0000FFFF) * 42949672960001) >> 32;
  return {count, static_cast<std::int32_t>(digits)};
}

// The figures of a log are digits after a blank, ended by a blank, a "/"
// or the end of the line. Those are read here; anything else (a sign, a
// decimal point, an exponent, a type mark, blanks between digits, more
// digits than 32 bits surely hold) is read by the rules.
std::int32_t NumberIn(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  LeadingDigits digits{0, 0};
  if (std::endian::native == std::endian::little && text.size() - at >= 8) {
    std::uint64_t eight;
    std::memcpy(&eight, text.data() + at, 8);
    digits = LeadingDigitsOf(eight);
  } else {
    while (at + digits.count < text.size() && IsDigit(text[at + digits.count]) &&
           digits.count < 8) {
      digits.value = digits.value * 10 + (text[at + digits.count] - '0');
      ++digits.count;
    }
  }
  at += digits.count;
  while (at < text.size() && text[at] == ' ') ++at;
  if (digits.count != 0 &&
      (at == text.size() || !kNumberGoesOn[static_cast<unsigned char>(text[at])])) {
    return digits.value;
  }
  return NumberByTheRules(text);
}

// A figure is the one after the first "/", or the whole text's number when
// there is no "/".
std::int32_t FigureIn(std::string_view text) { return NumberIn(After(text, '/')); }

// The record's texts are replaced on nearly every line that sets them;
// same-length values (days, times) then cost a copy of their bytes only.
void AssignText(std::string& field, std::string_view value) {
  if (field.size() != value.size()) field.resize(value.size());
  PutText(field.data(), value);
}

// AssignText for a field whose values have kSize bytes (a day, a time, a
// direction) when both the old and the new one have: one copy of a size
// known here.
template <std::size_t kSize>
void AssignSized(std::string& field, std::string_view value) {
  if (field.size() == kSize && value.size() == kSize) {
    std::memcpy(field.data(), value.data(), kSize);
  } else {
    AssignText(field, value);
  }
}

}  // namespace

// The kind tests in the order of the table, each on its own, as written:
// no shortcut here is shared with LineRead.
void SessionAssembler::TreatLineByTheTable(std::string_view line) {
  if (MidText(line, 19, 4) != "BINK") return;
  const std::string day = MidText(line, 3, 6);
  const std::string time = MidText(line, 10, 5);
  const std::string message = MidText(line, 24, kMaxTextLength);
  const std::string upper = UpperText(message);
  const auto begins = [&upper](std::string_view words) { return upper.starts_with(words); };
  const auto holds = [&upper](std::string_view words) { return FindText(upper, words) != 0; };
  const auto after = [](const std::string& text, std::string_view words) {
    return MidText(text, FindText(text, words) + static_cast<int>(words.size()), kMaxTextLength);
  };
  const auto figure_in = [&after](const std::string& text) {
    return NumberByTheRules(FindText(text, "/") != 0 ? after(text, "/") : text);
  };

  if (begins("RING")) SetDirection(kInbound);
  if (begins("NO DIAL")) SetDirection(kInbound);
  if (begins("DIALING")) SetDirection(kOutbound);
  if (begins("CONNECT")) TakeConnect(NumberByTheRules(MidText(message, 8, kMaxTextLength)), time);
  if (begins("RECEIVED: ") && holds("TOTAL: ")) {
    const std::int32_t received = figure_in(MidText(upper, 10, kMaxTextLength));
    TakeTotals(received, holds("SENT: ") ? figure_in(after(upper, "SENT: ")) : MissingNumber);
  }
  if (begins("SECONDS: ") && holds("SYSTEM: ")) {
    const std::int32_t seconds = NumberByTheRules(MidText(upper, 9, kMaxTextLength));
    const std::string text = MidText(message, FindText(upper, "SYSTEM: ") + 8, kMaxTextLength);
    std::string system = text;
    if (const int at = FindText(system, "@"); at != 0) system = LeftText(system, at - 1);
    CloseSession(day, time, seconds, system, text);
  }
}

// Columns 19-22 hold "BINK" and the first four bytes of the message fold to
// one kind's: only that kind's test can pass.
void SessionAssembler::TreatLineOfAKind(std::string_view line) {
  using namespace opening_words;
  const std::string_view message = line.substr(kMessageOffset);
  switch (WordAt(message.data()) | kFold) {
    case kRing:
      if (BeginsWith<"RING">(message)) SetDirection(kInbound);
      break;
    case kNoDial:
      if (BeginsWith<"NO DIAL">(message)) SetDirection(kInbound);
      break;
    case kDialing:
      if (BeginsWith<"DIALING">(message)) SetDirection(kOutbound);
      break;
    case kConnect:
      if (BeginsWith<"CONNECT">(message)) {
        TakeConnect(NumberIn(message.substr(7)), line.substr(kTimeOffset, kTimeLength));
      }
      break;
    case kTotals:
      if (BeginsWith<"RECEIVED: ">(message) && HoldsInUpper<"RECEIVED: ", "TOTAL: ">(message)) {
        TreatTotalsLine(message);
      }
      break;
    case kClosing:
      if (BeginsWith<"SECONDS: ">(message)) TreatClosingLine(line, message);
      break;
    default:
      break;
  }
}

// Figures are read from the message as written: a number's letters (the
// exponent's E and D, the H and O of the "&" forms, the hex digits) count in
// either case, so the upper-case copy would read the same.
void SessionAssembler::TreatTotalsLine(std::string_view message) {
  const std::int32_t received = FigureIn(message.substr(9));
  // Without "SENT: " the sent figure is not available, rather than a second
  // reading of the received one.
  const std::size_t sent_at = FindInUpper<"RECEIVED: ", "SENT: ">(message);
  TakeTotals(received,
             sent_at == message.npos ? MissingNumber : FigureIn(message.substr(sent_at + 6)));
}

void SessionAssembler::TreatClosingLine(std::string_view line, std::string_view message) {
  const std::size_t system_at = FindInUpper<"SECONDS: ", "SYSTEM: ">(message);
  if (system_at == message.npos) return;
  const std::int32_t seconds = NumberIn(message.substr(8));
  const std::string_view system = message.substr(system_at + 8);
  CloseSession(line.substr(kDayOffset, kDayLength), line.substr(kTimeOffset, kTimeLength), seconds,
               system.substr(0, FindByte(system, '@', 0)), system);
}

void SessionAssembler::SetDirection(std::string_view direction) {
  AssignSized<kInbound.size()>(record_.Direction, direction);
}

void SessionAssembler::TakeConnect(std::int32_t speed, std::string_view start_time) {
  record_.Speed = speed;
  AssignSized<kTimeLength>(record_.StartTime, start_time);
}

void SessionAssembler::TakeTotals(std::int32_t received, std::int32_t sent) {
  record_.Received = received;
  record_.Sent = sent;
}

void SessionAssembler::CloseSession(std::string_view day, std::string_view end_time,
                                    std::int32_t seconds, std::string_view system,
                                    std::string_view system_text) {
  AssignSized<kDayLength>(record_.Day, day);
  AssignSized<kTimeLength>(record_.EndTime, end_time);
  record_.Seconds = seconds;
  AssignText(record_.System, system);
  AssignText(record_.SystemText, system_text);

  sink_.SessionEnded(record_);

  record_.Speed = MissingNumber;
  record_.Received = MissingNumber;
  record_.Sent = MissingNumber;
}

void ScanLog(Channel log, SessionSink& sink) {
  WriteText(kConsole, JoinText(kStatusMark, "Scanning logfile. "));
  SessionAssembler assembler(sink);
  ReadEveryLine(log, assembler);
  WriteLine(kConsole, "");
}

}  // namespace corvane
