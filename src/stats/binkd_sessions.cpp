/*
 * Turns the messages of binkd log lines into session records and failed calls for a sink. LineRead
 * tells a message's kind by its first four bytes, checks the full wording, cuts the line into
 * parts and passes them to Open, TakeAddress, Close or CallFailed. Open starts an entry under the
 * process id, TakeAddress adds to it, and Close joins it with the done line's figures, removes it
 * and reports the record. The entries lie in two parallel vectors, while record_ and call_ are
 * filled anew for each report.
 */
#include "stats/binkd_sessions.h"

#include <algorithm>
#include <cstring>

#include "text/text.h"

namespace corvane {

namespace {

// The blank gives both directions three bytes, so one SetSized length serves either. Open sessions
// keep views of these constants, which last for the whole run.
constexpr std::string_view kInbound = "In ";
constexpr std::string_view kOutbound = "Out";
constexpr std::int32_t kSecondsPerDay = 86400;

constexpr std::string_view kAddress = "addr: ";
constexpr std::string_view kConnectionTo = "connection to ";
constexpr std::string_view kFailed = " failed";

std::uint32_t WordAt(const char* bytes) {
  std::uint32_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// What starts_with says, the words' length known here, so that the
// compare is made inline.
template <std::size_t N>
bool BeginsWith(std::string_view text, const char (&words)[N]) {
  // N counts the array's closing NUL, hence N - 1. The size test comes first to keep memcmp within
  // the text.
  return text.size() >= N - 1 && std::memcmp(text.data(), words, N - 1) == 0;
}

// A byte count: beyond the 32-bit range it is not available, rather than a
// stop of the whole run (binkd counts in 64 bits).
std::int32_t ByteCount(std::string_view digits) {
  std::int64_t value = 0;
  for (const char byte : digits) {
    value = value * 10 + (byte - '0');
    // Tested after each digit, so value stays small enough that a run of digits of any length
    // cannot overflow 64 bits: 2147483647 is returned as it is, 2147483648 gives MissingNumber.
    if (value > INT32_MAX) return MissingNumber;
  }
  return static_cast<std::int32_t>(value);
}

template <std::size_t N>
bool TakePrefix(std::string_view& rest, const char (&prefix)[N]) {
  // A mismatch leaves rest untouched, so ReadDoneLine can try one wording after another on it.
  if (!BeginsWith(rest, prefix)) return false;
  rest.remove_prefix(N - 1);
  return true;
}

// The digits at the front of rest, taken off it; false when there are none.
bool TakeDigits(std::string_view& rest, std::string_view& digits) {
  std::size_t count = 0;
  while (count < rest.size() && IsDigit(rest[count])) ++count;
  digits = rest.substr(0, count);
  rest.remove_prefix(count);
  return count > 0;
}

// A text replaced for every session: one of the same length costs a copy
// of its bytes only.
void SetText(std::string& text, std::string_view value) {
  if (text.size() != value.size()) text.resize(value.size());
  std::memcpy(text.data(), value.data(), value.size());
}
// The same for a text of the size binkd always gives it, copied by one
// move of that size.
template <std::size_t N>
void SetSized(std::string& text, std::string_view value) {
  // StartTime has another size after Close has cleared it; SetText then resizes it.
  if (text.size() == N && value.size() == N) {
    std::memcpy(text.data(), value.data(), N);
  } else {
    SetText(text, value);
  }
}

std::string_view WithoutDomain(std::string_view address) {
  return address.substr(0, address.find('@'));
}

}  // namespace

std::optional<DoneLine> ReadDoneLine(std::string_view message) {
  std::string_view rest = message;
  if (!TakePrefix(rest, "done (")) return std::nullopt;
  DoneLine done;
  done.direction = TakePrefix(rest, "to ") ? kOutbound : kInbound;
  if (done.direction == kInbound) TakePrefix(rest, "from ");
  // The address runs to the first ", ".
  std::size_t comma = 0;
  while (comma + 1 < rest.size() && (rest[comma] != ',' || rest[comma + 1] != ' ')) ++comma;
  // The loop stops one byte short of the end when there is no ", ", and the message is then no
  // done line.
  if (comma + 1 >= rest.size()) return std::nullopt;
  done.address = rest.substr(0, comma);
  rest.remove_prefix(comma + 2);
  if (TakePrefix(rest, "OK, S/R: ")) {
    done.status = "OK";
  } else if (TakePrefix(rest, "failed, S/R: ")) {
    done.status = "failed";
  } else {
    return std::nullopt;
  }
  std::string_view files;
  std::string_view bytes_sent;
  std::string_view bytes_received;
  // Both file counts go into the same view, since only their presence matters. "1/2 (3000/4567
  // bytes))" gives 3000 sent and 4567 received; text after the closing brackets is not looked at.
  if (!TakeDigits(rest, files) || !TakePrefix(rest, "/") || !TakeDigits(rest, files) ||
      !TakePrefix(rest, " (") || !TakeDigits(rest, bytes_sent) || !TakePrefix(rest, "/") ||
      !TakeDigits(rest, bytes_received) || !TakePrefix(rest, " bytes))")) {
    return std::nullopt;
  }
  done.sent = ByteCount(bytes_sent);
  done.received = ByteCount(bytes_received);
  return done;
}

void BinkdSessions::LineRead(std::string_view line, std::size_t message_at) {
  const std::string_view message = line.substr(message_at);
  // No kind is shorter than the six bytes of "addr: ", and WordAt reads four bytes without a check
  // of its own.
  if (message.size() < kAddress.size()) return;
  // The line is cut into its parts only once its message is of a kind.
  binkd_line::Parts parts;
  const auto cut = [&] { return binkd_line::CutAt(line, message_at, parts); };
  switch (WordAt(message.data())) {
    case binkd_words::kIncoming:
      if (BeginsWith(message, "incoming session with ") && cut()) Open(parts, kInbound);
      break;
    case binkd_words::kOutgoing:
      if (BeginsWith(message, "outgoing session with ") && cut()) Open(parts, kOutbound);
      break;
    case binkd_words::kAddress:
      if (BeginsWith(message, "addr: ") && cut()) {
        const std::string_view address = message.substr(kAddress.size());
        // Without a blank, find gives npos and substr takes the rest of the message.
        TakeAddress(parts.pid, address.substr(0, address.find(' ')));
      }
      break;
    case binkd_words::kDone:
      if (const std::optional<DoneLine> done = ReadDoneLine(message); done && cut()) {
        Close(parts, *done);
      }
      break;
    case binkd_words::kConnection:
      if (BeginsWith(message, "connection to ")) {
        const std::string_view rest = message.substr(kConnectionTo.size());
        const std::size_t failed = rest.find(kFailed);
        // An address must stand before " failed"; an empty one is passed over.
        if (failed != rest.npos && failed > 0 && cut()) CallFailed(parts, rest.substr(0, failed));
      }
      break;
    default:
      break;
  }
}

std::size_t BinkdSessions::PlaceOf(std::uint32_t pid) const {
  for (std::size_t place = 0; place < pids_.size(); ++place) {
    if (pids_[place] == pid) return place;
  }
  return std::string_view::npos;
}

// The last entry fills the gap, so no others move, but the order of opening is lost and places
// found earlier may no longer hold. Both vectors must change alike, or a process id would lead to
// another's session.
void BinkdSessions::Remove(std::size_t place) {
  pids_[place] = pids_.back();
  open_[place] = open_.back();
  pids_.pop_back();
  open_.pop_back();
}

void BinkdSessions::Open(const binkd_line::Parts& line, std::string_view direction) {
  std::size_t place = PlaceOf(line.pid);
  if (place == std::string_view::npos) {
    if (open_.size() >= kMaxOpen) {
      // The session opened longest ago makes room.
      std::size_t oldest = 0;
      // Places say nothing about age once Remove has moved entries, so the lowest serial decides.
      for (std::size_t at = 1; at < open_.size(); ++at) {
        if (open_[at].serial < open_[oldest].serial) oldest = at;
      }
      Remove(oldest);
    }
    place = open_.size();
    pids_.push_back(line.pid);
    open_.emplace_back();
  }
  OpenSession& session = open_[place];
  // A process id opened again keeps its place but gets a new serial, so it counts as the newest
  // session.
  session.serial = next_serial_++;
  session.direction = direction;
  std::memcpy(session.start_time.data(), line.time.data(), session.start_time.size());
  session.start_clock = line.clock;
  // Length 0 means no address yet: it lets TakeAddress fill a reused entry, whose old bytes are
  // then never read.
  session.address_length = 0;
}

void BinkdSessions::TakeAddress(std::uint32_t pid, std::string_view address) {
  const std::size_t place = PlaceOf(pid);
  // Only the first address of a session is kept; later addr: lines, and those of a process without
  // an open session, change nothing.
  if (place == std::string_view::npos || open_[place].address_length != 0) return;
  OpenSession& session = open_[place];
  session.address_length = std::min(address.size(), kMaxAddressLength);
  std::memcpy(session.first_address.data(), address.data(), session.address_length);
}

void BinkdSessions::Close(const binkd_line::Parts& line, const DoneLine& done) {
  const std::size_t place = PlaceOf(line.pid);
  SetSized<binkd_line::kDayLength>(record_.Day, line.day);
  SetSized<binkd_line::kTimeLength>(record_.EndTime, line.time);
  record_.Speed = MissingNumber;
  record_.Received = done.received;
  record_.Sent = done.sent;
  SetText(record_.Status, done.status);
  std::string_view address = done.address;
  if (place != std::string_view::npos) {
    const OpenSession& session = open_[place];
    SetSized<kInbound.size()>(record_.Direction, session.direction);
    SetSized<binkd_line::kTimeLength>(record_.StartTime,
                                      {session.start_time.data(), session.start_time.size()});
    // From 23:59:50 (86390) to 00:01:10 (70) the difference is -86320, and adding a day's 86400
    // gives 80 seconds.
    const std::int32_t seconds = line.clock - session.start_clock;
    // A session that ran past midnight ends at an earlier clock time.
    record_.Seconds = seconds < 0 ? seconds + kSecondsPerDay : seconds;
    // The address is now a view into the open_ entry, so it must be copied into record_ before
    // Remove overwrites or drops that entry.
    if (address == "?" && session.address_length != 0) address = session.FirstAddress();
  } else {
    // The log began in the middle of it.
    SetSized<kInbound.size()>(record_.Direction, done.direction);
    // record_ still holds the session before, so the fields an opening line would have supplied
    // must be reset here.
    record_.StartTime.clear();
    record_.Seconds = MissingNumber;
  }
  SetText(record_.SystemText, address);
  // "2:5020/1@fidonet" becomes "2:5020/1"; SystemText keeps the domain.
  SetText(record_.System, WithoutDomain(address));
  if (place != std::string_view::npos) Remove(place);
  sink_.SessionEnded(record_);
}

// Reports at once and leaves the open sessions alone, since a failed call needs no entry in the
// table.
void BinkdSessions::CallFailed(const binkd_line::Parts& line, std::string_view address) {
  SetText(call_.Day, line.day);
  SetText(call_.System, WithoutDomain(address));
  sink_.CallNotConnected(call_);
}

}  // namespace corvane
