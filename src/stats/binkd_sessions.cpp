#include "stats/binkd_sessions.h"

#include <array>
#include <bit>
#include <cstring>

#include "text/text_copy.h"

namespace corvane {

namespace {

constexpr std::string_view kInbound = "In ";
constexpr std::string_view kOutbound = "Out";
constexpr std::int32_t kSecondsPerDay = 86400;

constexpr std::string_view kIncoming = "incoming session with ";
constexpr std::string_view kOutgoing = "outgoing session with ";
constexpr std::string_view kAddress = "addr: ";
constexpr std::string_view kConnectionTo = "connection to ";
constexpr std::string_view kFailed = " failed";

// A message's first four bytes as one number, for one test of the word.
constexpr std::uint32_t Word(std::string_view four) {
  return std::bit_cast<std::uint32_t>(std::array<char, 4>{four[0], four[1], four[2], four[3]});
}
std::uint32_t WordAt(const char* bytes) {
  std::uint32_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char byte : text) {
    if (!binkd_line::IsDigit(byte)) return false;
  }
  return true;
}

// A byte count: beyond the 32-bit range it is not available, rather than a
// stop of the whole run (binkd counts in 64 bits).
std::int32_t ByteCount(std::string_view digits) {
  std::int64_t value = 0;
  for (const char byte : digits) {
    value = value * 10 + (byte - '0');
    if (value > INT32_MAX) return MissingNumber;
  }
  return static_cast<std::int32_t>(value);
}

// Takes the text up to the separator off the front of rest; nullopt when
// the separator is not there.
std::optional<std::string_view> TakeUpTo(std::string_view& rest, std::string_view separator) {
  const std::size_t at = rest.find(separator);
  if (at == rest.npos) return std::nullopt;
  const std::string_view taken = rest.substr(0, at);
  rest.remove_prefix(at + separator.size());
  return taken;
}

bool TakePrefix(std::string_view& rest, std::string_view prefix) {
  if (!rest.starts_with(prefix)) return false;
  rest.remove_prefix(prefix.size());
  return true;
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
  const std::optional<std::string_view> address = TakeUpTo(rest, ", ");
  if (!address) return std::nullopt;
  done.address = *address;
  if (TakePrefix(rest, "OK, S/R: ")) {
    done.status = "OK";
  } else if (TakePrefix(rest, "failed, S/R: ")) {
    done.status = "failed";
  } else {
    return std::nullopt;
  }
  const std::optional<std::string_view> files_sent = TakeUpTo(rest, "/");
  const std::optional<std::string_view> files_received = TakeUpTo(rest, " (");
  const std::optional<std::string_view> bytes_sent = TakeUpTo(rest, "/");
  const std::optional<std::string_view> bytes_received = TakeUpTo(rest, " bytes))");
  if (!files_sent || !files_received || !bytes_sent || !bytes_received) return std::nullopt;
  if (!AllDigits(*files_sent) || !AllDigits(*files_received) || !AllDigits(*bytes_sent) ||
      !AllDigits(*bytes_received)) {
    return std::nullopt;
  }
  done.sent = ByteCount(*bytes_sent);
  done.received = ByteCount(*bytes_received);
  return done;
}

void BinkdSessions::LineRead(const binkd_line::Parts& line) {
  const std::string_view message = line.message;
  if (message.size() < kAddress.size()) return;
  switch (WordAt(message.data())) {
    case Word(kIncoming):
      if (message.starts_with(kIncoming)) Open(line, kInbound);
      break;
    case Word(kOutgoing):
      if (message.starts_with(kOutgoing)) Open(line, kOutbound);
      break;
    case Word(kAddress):
      if (message.starts_with(kAddress)) {
        const std::string_view address = message.substr(kAddress.size());
        TakeAddress(line.pid, address.substr(0, address.find(' ')));
      }
      break;
    case Word("done"):
      if (const std::optional<DoneLine> done = ReadDoneLine(message)) Close(line, *done);
      break;
    case Word(kConnectionTo):
      if (message.starts_with(kConnectionTo)) {
        const std::string_view rest = message.substr(kConnectionTo.size());
        const std::size_t failed = rest.find(kFailed);
        if (failed != rest.npos && failed > 0) CallFailed(line, rest.substr(0, failed));
      }
      break;
    default:
      break;
  }
}

void BinkdSessions::Open(const binkd_line::Parts& line, std::string_view direction) {
  if (open_.size() >= kMaxOpen && !open_.contains(line.pid)) DropOldest();
  OpenSession& session = open_[line.pid];
  session.serial = next_serial_++;
  session.direction = direction;
  AssignText(session.start_time, line.time);
  session.start_clock = line.clock;
  session.first_address.clear();
  opened_.emplace_back(session.serial, line.pid);
  // Entries of sessions closed since pile up on a long log; swept at
  // twice the table's size, so each costs once.
  if (opened_.size() > 2 * kMaxOpen) {
    std::erase_if(opened_, [this](const std::pair<std::uint64_t, std::uint32_t>& entry) {
      const auto found = open_.find(entry.second);
      return found == open_.end() || found->second.serial != entry.first;
    });
  }
}

void BinkdSessions::DropOldest() {
  while (!opened_.empty()) {
    const auto [serial, pid] = opened_.front();
    opened_.pop_front();
    const auto found = open_.find(pid);
    if (found != open_.end() && found->second.serial == serial) {
      open_.erase(found);
      return;
    }
  }
}

void BinkdSessions::TakeAddress(std::uint32_t pid, std::string_view address) {
  const auto found = open_.find(pid);
  if (found == open_.end() || !found->second.first_address.empty()) return;
  found->second.first_address = address.substr(0, kMaxAddressLength);
}

void BinkdSessions::Close(const binkd_line::Parts& line, const DoneLine& done) {
  const auto found = open_.find(line.pid);
  AssignText(record_.Day, line.day);
  AssignText(record_.EndTime, line.time);
  record_.Speed = MissingNumber;
  record_.Received = done.received;
  record_.Sent = done.sent;
  AssignText(record_.Status, done.status);
  std::string_view address = done.address;
  if (found != open_.end()) {
    const OpenSession& session = found->second;
    AssignText(record_.Direction, session.direction);
    AssignText(record_.StartTime, session.start_time);
    const std::int32_t seconds = line.clock - session.start_clock;
    // A session that ran past midnight ends at an earlier clock time.
    record_.Seconds = seconds < 0 ? seconds + kSecondsPerDay : seconds;
    if (address == "?" && !session.first_address.empty()) address = session.first_address;
  } else {
    // The log began in the middle of it.
    AssignText(record_.Direction, done.direction);
    record_.StartTime.clear();
    record_.Seconds = MissingNumber;
  }
  AssignText(record_.System, WithoutDomain(address));
  if (found != open_.end()) open_.erase(found);
  sink_.SessionEnded(record_);
}

void BinkdSessions::CallFailed(const binkd_line::Parts& line, std::string_view address) {
  AssignText(call_.Day, line.day);
  AssignText(call_.System, WithoutDomain(address));
  sink_.CallNotConnected(call_);
}

}  // namespace corvane
