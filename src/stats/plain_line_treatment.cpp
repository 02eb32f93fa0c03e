/*
 * Treats one log line by cutting texts out of it and testing them in turn. A line in binkd's form
 * goes to the assembler's BinkdSessions; a tagged line has its message tested for each kind, and
 * matches set direction, speed, start time or totals in the assembler until a closing line hands
 * the session on. Text positions count from 1, and 0 from FindText means not found.
 */
#include "stats/plain_line_treatment.h"

#include <cstdint>
#include <optional>
#include <string>

#include "stats/binkd_line.h"
#include "stats/binkd_sessions.h"
#include "stats/binkley_line.h"
#include "text/numbers.h"
#include "text/text.h"

namespace corvane {

namespace {

// "The number in X": what X begins with, rounded to 32 bits; 0 for none.
std::int32_t NumberByTheRules(std::string_view text) { return ToInt32(TextToNumber(text)); }

// The rules count columns from 1.
int Column(std::size_t offset) { return static_cast<int>(offset) + 1; }

// An empty text fails, so a piece whose separator was not found makes the whole done line invalid.
bool OnlyDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The text from the words on, after them; empty when they are not there.
std::string AfterWords(const std::string& text, std::string_view words) {
  // In "12/3" the "/" is at 3, so the text after it starts at 4 and is "3".
  const int at = FindText(text, words);
  return at == 0 ? std::string()
                 : MidText(text, at + static_cast<int>(words.size()), kMaxTextLength);
}
std::string BeforeWords(const std::string& text, std::string_view words) {
  const int at = FindText(text, words);
  return at == 0 ? std::string() : LeftText(text, at - 1);
}

// The done line read piece by piece with the text operations.
std::optional<DoneLine> DoneLineByTheRules(const std::string& message) {
  if (!message.starts_with("done (")) return std::nullopt;
  std::string rest = MidText(message, 7, kMaxTextLength);
  DoneLine done;
  done.direction = SessionAssembler::kInbound;
  if (rest.starts_with("to ")) {
    done.direction = SessionAssembler::kOutbound;
    rest = MidText(rest, 4, kMaxTextLength);
  } else if (rest.starts_with("from ")) {
    rest = MidText(rest, 6, kMaxTextLength);
  }
  // So far rest has only been cut at its front, so the message's length less its own is the offset
  // where the address starts.
  if (FindText(rest, ", ") == 0) return std::nullopt;
  // Where the address stands in the message, so that the view stays valid.
  done.address = std::string_view(message).substr(message.size() - rest.size(),
                                                  BeforeWords(rest, ", ").size());
  rest = AfterWords(rest, ", ");
  if (rest.starts_with("OK, S/R: ")) {
    done.status = "OK";
  } else if (rest.starts_with("failed, S/R: ")) {
    done.status = "failed";
  } else {
    return std::nullopt;
  }
  // With "1/2 (300/4000 bytes))" left, the cuts give 1 file sent, 2 received, 300 bytes sent and
  // 4000 received. The file counts are checked but not kept.
  rest = AfterWords(rest, "S/R: ");
  const std::string files_sent = BeforeWords(rest, "/");
  rest = AfterWords(rest, "/");
  const std::string files_received = BeforeWords(rest, " (");
  rest = AfterWords(rest, " (");
  const std::string bytes_sent = BeforeWords(rest, "/");
  rest = AfterWords(rest, "/");
  const std::string bytes_received = BeforeWords(rest, " bytes))");
  if (!OnlyDigits(files_sent) || !OnlyDigits(files_received) || !OnlyDigits(bytes_sent) ||
      !OnlyDigits(bytes_received)) {
    return std::nullopt;
  }
  const auto count = [](const std::string& digits) {
    const double value = TextToNumber(digits);
    // Compared before the conversion to 32 bits: 2147483647 is kept, 2147483648 becomes
    // MissingNumber.
    return value > 2147483647.0 ? MissingNumber : ToInt32(value);
  };
  done.sent = count(bytes_sent);
  done.received = count(bytes_received);
  return done;
}

// binkd's kinds in turn, each on its own.
void TreatBinkdLineByTheRules(BinkdSessions& sessions, const binkd_line::Parts& line) {
  // This copy must live until Close returns, since the address in a DoneLine is a view into it.
  const std::string message(line.message);
  if (message.starts_with("incoming session with ")) {
    sessions.Open(line, SessionAssembler::kInbound);
  }
  if (message.starts_with("outgoing session with ")) {
    sessions.Open(line, SessionAssembler::kOutbound);
  }
  if (message.starts_with("addr: ")) {
    std::string address = MidText(message, 7, kMaxTextLength);
    if (const int blank = FindText(address, " "); blank != 0)
      address = LeftText(address, blank - 1);
    sessions.TakeAddress(line.pid, address);
  }
  if (const std::optional<DoneLine> done = DoneLineByTheRules(message)) sessions.Close(line, *done);
  if (message.starts_with("connection to ")) {
    // "connection to " is 14 characters, so the address starts at 15. Without " failed" behind it
    // the result is empty and no failed call is reported.
    const std::string address = BeforeWords(MidText(message, 15, kMaxTextLength), " failed");
    if (!address.empty()) sessions.CallFailed(line, address);
  }
}

}  // namespace

// The kind tests in the order of the table, each on its own, as written. A
// line in binkd's form is read by binkd's kinds alone.
void TreatLineByTheTable(SessionAssembler& assembler, std::string_view line) {
  if (binkd_line::Parts parts; binkd_line::Cut(line, parts)) {
    TreatBinkdLineByTheRules(assembler.Binkd(), parts);
    return;
  }
  using namespace binkley_line;
  // The tag must match in its own case, unlike the kind words, which are sought in the upper-cased
  // message.
  if (MidText(line, Column(kTagOffset), static_cast<int>(kTag.size())) != kTag) return;
  const std::string day = MidText(line, Column(kDayOffset), static_cast<int>(kDayLength));
  const std::string time = MidText(line, Column(kTimeOffset), static_cast<int>(kTimeLength));
  const std::string message = MidText(line, Column(kMessageOffset), kMaxTextLength);
  const std::string upper = UpperText(message);
  const auto begins = [&upper](std::string_view words) { return upper.starts_with(words); };
  const auto holds = [&upper](std::string_view words) { return FindText(upper, words) != 0; };
  // The words must be present: a 0 from FindText would still cut, at the length of the words. The
  // uses below test for them first.
  const auto after = [](const std::string& text, std::string_view words) {
    return MidText(text, FindText(text, words) + static_cast<int>(words.size()), kMaxTextLength);
  };
  // Both "2/4500" and "4500" read as 4500.
  const auto figure_in = [&after](const std::string& text) {
    return NumberByTheRules(FindText(text, "/") != 0 ? after(text, "/") : text);
  };

  if (begins("RING")) assembler.SetDirection(SessionAssembler::kInbound);
  if (begins("NO DIAL")) assembler.SetDirection(SessionAssembler::kInbound);
  if (begins("DIALING")) assembler.SetDirection(SessionAssembler::kOutbound);
  if (begins("CONNECT")) {
    assembler.TakeConnect(NumberByTheRules(MidText(message, 8, kMaxTextLength)), time);
  }
  if (begins("RECEIVED: ") && holds("TOTAL: ")) {
    const std::int32_t received = figure_in(MidText(upper, 10, kMaxTextLength));
    assembler.TakeTotals(received,
                         holds("SENT: ") ? figure_in(after(upper, "SENT: ")) : MissingNumber);
  }
  if (begins("SECONDS: ") && holds("SYSTEM: ")) {
    const std::int32_t seconds = NumberByTheRules(MidText(upper, 9, kMaxTextLength));
    // The position comes from the upper-cased copy but the cut is made in the message, so the name
    // keeps its case; both must have the same length.
    const std::string text = MidText(message, FindText(upper, "SYSTEM: ") + 8, kMaxTextLength);
    std::string system = text;
    if (const int at = FindText(system, "@"); at != 0) system = LeftText(system, at - 1);
    // Closing resets speed and totals but leaves direction and start time standing, so lines must
    // be treated in log order.
    assembler.CloseSession(day, time, seconds, system, text);
  }
}

}  // namespace corvane
