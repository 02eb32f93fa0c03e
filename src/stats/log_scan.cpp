#include "stats/log_scan.h"

#include <algorithm>
#include <string>

#include "text/console.h"
#include "text/numbers.h"
#include "text/text.h"

namespace corvane {

namespace {

// Column layout of a Binkley log line, counted from 0 here.
constexpr std::size_t kDayOffset = 2;
constexpr std::size_t kDayLength = 6;
constexpr std::size_t kTimeOffset = 9;
constexpr std::size_t kTimeLength = 5;
constexpr std::size_t kTagOffset = 18;
constexpr std::string_view kTag = "BINK";
constexpr std::size_t kMessageOffset = 23;

constexpr std::string_view kInbound = "In ";
constexpr std::string_view kOutbound = "Out";

// Compares the opening words without upper-casing the whole message: only
// the bytes a test needs are folded.
bool BeginsWith(std::string_view message, std::string_view upper_words) {
  if (message.size() < upper_words.size()) return false;
  for (std::size_t i = 0; i < upper_words.size(); ++i) {
    if (UpperLetter(message[i]) != upper_words[i]) return false;
  }
  return true;
}

bool Holds(std::string_view text, std::string_view pattern) {
  return FindText(text, pattern) != 0;
}

// The text from the character after the first occurrence of the marker; the
// whole text when the marker is absent.
std::string_view After(std::string_view text, std::string_view marker) {
  const std::size_t found = text.find(marker);
  if (found == std::string_view::npos) return text;
  return text.substr(found + marker.size());
}

// "The number in X": what X begins with, rounded to 32 bits; 0 for none.
std::int32_t NumberIn(std::string_view text) { return ToInt32(TextToNumber(text)); }

// A figure is the one after the first "/", or the whole text's number when
// there is no "/".
std::int32_t FigureIn(std::string_view text) { return NumberIn(After(text, "/")); }

}  // namespace

void SessionAssembler::TreatLine(std::string_view line) {
  if (line.size() < kTagOffset + kTag.size()) return;
  if (line.substr(kTagOffset, kTag.size()) != kTag) return;

  const std::string_view message =
      line.size() > kMessageOffset ? line.substr(kMessageOffset) : std::string_view();
  if (message.empty()) return;

  // The six kinds begin with five different letters, so the first one picks
  // the only test that can match.
  switch (UpperLetter(message.front())) {
    case 'R':
      if (BeginsWith(message, "RING")) record_.Direction = kInbound;
      if (BeginsWith(message, "RECEIVED: ")) TreatPossibleTotalsLine(message);
      break;
    case 'N':
      if (BeginsWith(message, "NO DIAL")) record_.Direction = kInbound;
      break;
    case 'D':
      if (BeginsWith(message, "DIALING")) record_.Direction = kOutbound;
      break;
    case 'C':
      if (BeginsWith(message, "CONNECT")) {
        record_.Speed = NumberIn(message.substr(7));
        record_.StartTime = line.substr(kTimeOffset, kTimeLength);
      }
      break;
    case 'S':
      if (BeginsWith(message, "SECONDS: ")) TreatPossibleClosingLine(line, message);
      break;
    default:
      break;
  }
}

std::string_view SessionAssembler::UpperMessage(std::string_view message) {
  upper_.assign(message);
  std::transform(upper_.begin(), upper_.end(), upper_.begin(), UpperLetter);
  return upper_;
}

void SessionAssembler::TreatPossibleTotalsLine(std::string_view message) {
  const std::string_view upper = UpperMessage(message);
  if (Holds(upper, "TOTAL: ")) TreatTotalsLine(upper);
}

void SessionAssembler::TreatPossibleClosingLine(std::string_view line, std::string_view message) {
  const std::string_view upper = UpperMessage(message);
  if (Holds(upper, "SYSTEM: ")) TreatClosingLine(line, message, upper);
}

void SessionAssembler::TreatTotalsLine(std::string_view upper) {
  const std::string_view received = upper.substr(9);
  record_.Received = FigureIn(received);
  // Without "SENT: " the sent figure is not available, rather than a second
  // reading of the received one.
  if (Holds(upper, "SENT: ")) {
    record_.Sent = FigureIn(After(upper, "SENT: "));
  } else {
    record_.Sent = MissingNumber;
  }
}

void SessionAssembler::TreatClosingLine(std::string_view line, std::string_view message,
                                        std::string_view upper) {
  record_.Day = line.substr(kDayOffset, kDayLength);
  record_.EndTime = line.substr(kTimeOffset, kTimeLength);
  record_.Seconds = NumberIn(upper.substr(8));

  const std::size_t system_at = upper.find("SYSTEM: ") + 8;
  std::string_view system = message.substr(system_at);
  system = system.substr(0, system.find('@'));
  record_.System = system;

  sink_.SessionEnded(record_);

  record_.Speed = MissingNumber;
  record_.Received = MissingNumber;
  record_.Sent = MissingNumber;
}

void ScanLog(Channel log, SessionSink& sink) {
  WriteText(kConsole, JoinText(kStatusMark, "Scanning logfile. "));
  SessionAssembler assembler(sink);
  std::string line;
  while (!AtEndOfFile(log)) {
    ReadLineInto(log, line);
    assembler.TreatLine(line);
  }
  WriteLine(kConsole, "");
}

}  // namespace corvane
