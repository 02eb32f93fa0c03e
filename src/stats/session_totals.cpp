#include "stats/session_totals.h"

#include "text/runtime_error.h"

namespace corvane {

namespace {

std::int64_t CheckedSum(std::int64_t first, std::int64_t second) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(first, second, &sum)) throw RuntimeError(ErrorCode::Overflow);
  return sum;
}

std::string TwoDigitText(std::int64_t value) {
  return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

}  // namespace

void FigureSum::Add(std::int32_t figure) {
  if (figure < 0) {
    leaves_some_out = true;
    return;
  }
  sum = CheckedSum(sum, figure);
}

void FigureSum::Add(const FigureSum& other) {
  sum = CheckedSum(sum, other.sum);
  leaves_some_out = leaves_some_out || other.leaves_some_out;
}

void SessionTotals::Add(const SessionRecord& record) {
  ++sessions;
  if (record.Direction == "In ") ++inbound;
  if (record.Direction == "Out") ++outbound;
  received.Add(record.Received);
  sent.Add(record.Sent);
  seconds.Add(record.Seconds);
}

void SessionTotals::Add(const SessionTotals& other) {
  sessions = CheckedSum(sessions, other.sessions);
  inbound = CheckedSum(inbound, other.inbound);
  outbound = CheckedSum(outbound, other.outbound);
  received.Add(other.received);
  sent.Add(other.sent);
  seconds.Add(other.seconds);
}

FigureSum SessionTotals::BytesMoved() const {
  FigureSum moved = received;
  moved.Add(sent);
  return moved;
}

std::string OnlineTimeText(std::int64_t seconds) {
  return std::to_string(seconds / 3600) + ":" + TwoDigitText(seconds / 60 % 60) + ":" +
         TwoDigitText(seconds % 60);
}

namespace {

std::string Marker(const FigureSum& figure) { return figure.leaves_some_out ? "*" : " "; }

}  // namespace

std::string SumWithMarker(const FigureSum& figure) {
  return std::to_string(figure.sum) + Marker(figure);
}

std::string OnlineTimeWithMarker(const FigureSum& seconds) {
  return OnlineTimeText(seconds.sum) + Marker(seconds);
}

}  // namespace corvane
