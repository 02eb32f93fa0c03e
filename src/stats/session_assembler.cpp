#include "stats/session_assembler.h"

#include <cstdint>
#include <string_view>

#include "stats/binkley_line.h"
#include "text/case_blind_literal.h"
#include "text/colon_anchored_search.h"
#include "text/numbers.h"
#include "text/text_copy.h"

namespace corvane {

static_assert(SessionAssembler::kInbound.size() == SessionAssembler::kOutbound.size());

namespace {

// A figure is the one after the first "/", or the whole text's number when
// there is no "/".
std::int32_t FigureAfterSlash(std::string_view text) {
  const std::size_t slash = text.find('/');
  return ReadFigure(slash == text.npos ? text : text.substr(slash + 1));
}

std::string_view DayOf(std::string_view line) {
  return line.substr(binkley_line::kDayOffset, binkley_line::kDayLength);
}
std::string_view TimeOf(std::string_view line) {
  return line.substr(binkley_line::kTimeOffset, binkley_line::kTimeLength);
}

}  // namespace

// The tag is "BINK" and the first four bytes of the message fold to one
// kind's: only that kind's test can pass.
void SessionAssembler::TreatLineOfAKind(std::string_view line) {
  using namespace opening_words;
  const std::string_view message = line.substr(binkley_line::kMessageOffset);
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
      if (BeginsWith<"CONNECT">(message)) TakeConnect(ReadFigure(message.substr(7)), TimeOf(line));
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

// Most binkd lines are of no kind either: their message's first word says
// so before the rest of the line is looked at.
void SessionAssembler::TreatBinkdLine(std::string_view line) {
  const std::size_t message = binkd_line::MessageOffsetAfterTheBracket(line);
  if (message != line.npos &&
      BinkdSessions::MayBeOfAKind({line.data() + message, line.size() - message})) {
    TreatBinkdLineOfAKind(line, message);
  }
}

void SessionAssembler::TreatBinkdLineOfAKind(std::string_view line, std::size_t message) {
  binkd_.LineRead(line, message);
}

// Figures are read from the message as written: a number's letters (the
// exponent's E and D, the H and O of the "&" forms, the hex digits) count in
// either case, so the upper-case copy would read the same.
void SessionAssembler::TreatTotalsLine(std::string_view message) {
  const std::int32_t received = FigureAfterSlash(message.substr(9));
  // Without "SENT: " the sent figure is not available, rather than a second
  // reading of the received one.
  const std::size_t sent_at = FindInUpper<"RECEIVED: ", "SENT: ">(message);
  TakeTotals(received, sent_at == message.npos ? MissingNumber
                                               : FigureAfterSlash(message.substr(sent_at + 6)));
}

void SessionAssembler::TreatClosingLine(std::string_view line, std::string_view message) {
  const std::size_t system_at = FindInUpper<"SECONDS: ", "SYSTEM: ">(message);
  if (system_at == message.npos) return;
  const std::int32_t seconds = ReadFigure(message.substr(8));
  const std::string_view system = message.substr(system_at + 8);
  CloseSession(DayOf(line), TimeOf(line), seconds, system.substr(0, system.find('@')), system);
}

void SessionAssembler::SetDirection(std::string_view direction) {
  AssignSized<kInbound.size()>(record_.Direction, direction);
}

void SessionAssembler::TakeConnect(std::int32_t speed, std::string_view start_time) {
  record_.Speed = speed;
  AssignSized<binkley_line::kTimeLength>(record_.StartTime, start_time);
}

void SessionAssembler::TakeTotals(std::int32_t received, std::int32_t sent) {
  record_.Received = received;
  record_.Sent = sent;
}

void SessionAssembler::CloseSession(std::string_view day, std::string_view end_time,
                                    std::int32_t seconds, std::string_view system,
                                    std::string_view system_text) {
  AssignSized<binkley_line::kDayLength>(record_.Day, day);
  AssignSized<binkley_line::kTimeLength>(record_.EndTime, end_time);
  record_.Seconds = seconds;
  AssignText(record_.System, system);
  AssignText(record_.SystemText, system_text);

  sink_.SessionEnded(record_);

  record_.Speed = MissingNumber;
  record_.Received = MissingNumber;
  record_.Sent = MissingNumber;
}

}  // namespace corvane
