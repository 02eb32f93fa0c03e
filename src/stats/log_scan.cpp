#include "stats/log_scan.h"

#include <cstring>
#include <string>

#include "io/console.h"
#include "text/numbers.h"
#include "text/text.h"

namespace corvane {

namespace {

// Column layout of a Binkley log line, counted from 0 here.
constexpr std::size_t kDayOffset = 2;
constexpr std::size_t kDayLength = 6;
constexpr std::size_t kTimeOffset = 9;
constexpr std::size_t kTimeLength = 5;
constexpr std::size_t kMessageOffset = 23;

constexpr std::string_view kInbound = "In ";
constexpr std::string_view kOutbound = "Out";

// Compares the opening words without upper-casing the whole message: only
// the bytes a test needs are folded. Inline, so that the words fold away.
[[gnu::always_inline]] inline bool BeginsWith(std::string_view message,
                                              std::string_view upper_words) {
  return StartsWithIgnoringCase(message, upper_words);
}

// Where the pattern, given in upper case, first stands in the message made
// upper case, without making the copy; npos when it does not. Every pattern
// holds a colon, which is rare in a message, so candidates are found by it.
[[gnu::always_inline]] inline std::size_t FindInUpper(std::string_view message,
                                                      std::string_view upper_pattern) {
  const std::size_t colon_in_pattern = upper_pattern.find(':');
  std::size_t colon = message.find(':', colon_in_pattern);
  while (colon != std::string_view::npos) {
    const std::size_t start = colon - colon_in_pattern;
    if (BeginsWith(message.substr(start), upper_pattern)) return start;
    colon = message.find(':', colon + 1);
  }
  return std::string_view::npos;
}

// The text from the character after the first occurrence of the marker; the
// whole text when the marker is absent.
std::string_view After(std::string_view text, std::string_view marker) {
  const std::size_t found = text.find(marker);
  if (found == std::string_view::npos) return text;
  return text.substr(found + marker.size());
}

// The record's texts are replaced on nearly every line that sets them;
// same-length values (days, times) then cost a copy of their bytes only.
void AssignText(std::string& field, std::string_view value) {
  if (field.size() != value.size()) field.resize(value.size());
  std::memcpy(field.data(), value.data(), value.size());
}

// "The number in X": what X begins with, rounded to 32 bits; 0 for none.
std::int32_t NumberIn(std::string_view text) { return ToInt32(TextToNumber(text)); }

// A figure is the one after the first "/", or the whole text's number when
// there is no "/".
std::int32_t FigureIn(std::string_view text) { return NumberIn(After(text, "/")); }

}  // namespace

// Columns 19-22 hold "BINK" (LineRead has seen to it).
void SessionAssembler::TreatBinkLine(std::string_view line) {
  const std::string_view message =
      line.size() > kMessageOffset ? line.substr(kMessageOffset) : std::string_view();
  if (message.empty()) return;

  // The six kinds begin with five different letters, so the first one picks
  // the only test that can match.
  switch (UpperLetter(message.front())) {
    case 'R':
      if (BeginsWith(message, "RING")) AssignText(record_.Direction, kInbound);
      if (BeginsWith(message, "RECEIVED: ")) TreatPossibleTotalsLine(message);
      break;
    case 'N':
      if (BeginsWith(message, "NO DIAL")) AssignText(record_.Direction, kInbound);
      break;
    case 'D':
      if (BeginsWith(message, "DIALING")) AssignText(record_.Direction, kOutbound);
      break;
    case 'C':
      if (BeginsWith(message, "CONNECT")) {
        record_.Speed = NumberIn(message.substr(7));
        AssignText(record_.StartTime, line.substr(kTimeOffset, kTimeLength));
      }
      break;
    case 'S':
      if (BeginsWith(message, "SECONDS: ")) TreatPossibleClosingLine(line, message);
      break;
    default:
      break;
  }
}

void SessionAssembler::TreatPossibleTotalsLine(std::string_view message) {
  if (FindInUpper(message, "TOTAL: ") != std::string_view::npos) TreatTotalsLine(message);
}

void SessionAssembler::TreatPossibleClosingLine(std::string_view line, std::string_view message) {
  const std::size_t system_at = FindInUpper(message, "SYSTEM: ");
  if (system_at != std::string_view::npos) TreatClosingLine(line, message, system_at);
}

// Figures are read from the message as written: a number's letters (the
// exponent's E and D, the H and O of the "&" forms, the hex digits) count in
// either case, so the upper-case copy would read the same.
void SessionAssembler::TreatTotalsLine(std::string_view message) {
  record_.Received = FigureIn(message.substr(9));
  // Without "SENT: " the sent figure is not available, rather than a second
  // reading of the received one.
  const std::size_t sent_at = FindInUpper(message, "SENT: ");
  record_.Sent =
      sent_at == std::string_view::npos ? MissingNumber : FigureIn(message.substr(sent_at + 6));
}

void SessionAssembler::TreatClosingLine(std::string_view line, std::string_view message,
                                        std::size_t system_at) {
  AssignText(record_.Day, line.substr(kDayOffset, kDayLength));
  AssignText(record_.EndTime, line.substr(kTimeOffset, kTimeLength));
  record_.Seconds = NumberIn(message.substr(8));

  std::string_view system = message.substr(system_at + 8);
  system = system.substr(0, system.find('@'));
  AssignText(record_.System, system);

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
