/*
 * Adds up session figures and turns the sums into report text. Each figure goes into a FigureSum,
 * which either adds it or counts it as left out. Totals can then be merged into larger ones, and
 * the text functions read those two counts to choose between digits, a marker and the missing
 * text. A sum or merge that would overflow throws.
 */
#include "stats/session_totals.h"

#include "stats/columns.h"
#include "text/runtime_error.h"

namespace corvane {

namespace {

std::int64_t CheckedSum(std::int64_t first, std::int64_t second) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(first, second, &sum)) throw RuntimeError(ErrorCode::Overflow);
  return sum;
}

// Holds for 0 to 99 only; OnlineTimeText passes remainders of 60.
std::string TwoDigitText(std::int64_t value) {
  return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

// Both tests are needed: a sum that was given no figures at all has left none out, and shows as 0
// rather than missing.
bool CountedNone(const FigureSum& figure) { return figure.counted == 0 && figure.LeavesSomeOut(); }

std::string WithMarker(const std::string& text, const FigureSum& figure) {
  return text + (figure.LeavesSomeOut() ? "*" : " ");
}

// The missing text is cut as in a row's figure column, losing characters
// at its start.
std::string MissingFigure(std::string_view missing_text) {
  const std::size_t cut =
      missing_text.size() > kFigureWidth ? missing_text.size() - kFigureWidth : 0;
  return std::string(missing_text.substr(cut)) + " ";
}

}  // namespace

// After -1, 500 and 0 the sum is 500, with two counted and one left out.
void FigureSum::Add(std::int32_t figure) {
  if (figure < 0) {
    ++left_out;
    return;
  }
  sum = CheckedSum(sum, figure);
  ++counted;
}

void FigureSum::Add(const FigureSum& other) {
  sum = CheckedSum(sum, other.sum);
  counted = CheckedSum(counted, other.counted);
  left_out = CheckedSum(left_out, other.left_out);
}

// The direction must match to the byte, the blank of "In " included; any other text counts as
// neither.
void SessionTotals::Add(const SessionRecord& record) {
  ++sessions;
  if (record.Direction == "In ") ++inbound;
  if (record.Direction == "Out") ++outbound;
  if (record.Status == "failed") ++failed;
  received.Add(record.Received);
  sent.Add(record.Sent);
  seconds.Add(record.Seconds);
}

void SessionTotals::Add(const SessionTotals& other) {
  sessions = CheckedSum(sessions, other.sessions);
  inbound = CheckedSum(inbound, other.inbound);
  outbound = CheckedSum(outbound, other.outbound);
  failed = CheckedSum(failed, other.failed);
  not_connected = CheckedSum(not_connected, other.not_connected);
  received.Add(other.received);
  sent.Add(other.sent);
  seconds.Add(other.seconds);
}

// Works on a copy, so received stays as it is. The counts are of figures, not sessions: one
// session with 500 received and sent missing gives sum 500, one counted, one left out.
FigureSum SessionTotals::BytesMoved() const {
  FigureSum moved = received;
  moved.Add(sent);
  return moved;
}

std::vector<std::string> FailureWords(const SessionTotals& totals) {
  std::vector<std::string> words;
  if (totals.failed > 0) words.push_back(std::to_string(totals.failed) + " failed");
  if (totals.not_connected > 0) {
    words.push_back(std::to_string(totals.not_connected) +
                    (totals.not_connected == 1 ? " call" : " calls") + " not connected");
  }
  // Writing the bound as at + 1 keeps an empty list from wrapping below zero.
  for (std::size_t at = 0; at + 1 < words.size(); ++at) words[at] += ",";
  return words;
}

// 3725 seconds give 1:02:05; the hours are not wrapped at 24.
std::string OnlineTimeText(std::int64_t seconds) {
  return std::to_string(seconds / 3600) + ":" + TwoDigitText(seconds / 60 % 60) + ":" +
         TwoDigitText(seconds % 60);
}

std::string SumWithMarker(const FigureSum& figure, std::string_view missing_text) {
  if (CountedNone(figure)) return MissingFigure(missing_text);
  return WithMarker(std::to_string(figure.sum), figure);
}

std::string OnlineTimeWithMarker(const FigureSum& seconds, std::string_view missing_text) {
  if (CountedNone(seconds)) return MissingFigure(missing_text);
  return WithMarker(OnlineTimeText(seconds.sum), seconds);
}

}  // namespace corvane
