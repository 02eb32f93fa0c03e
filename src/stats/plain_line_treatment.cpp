#include "stats/plain_line_treatment.h"

#include <cstdint>
#include <string>

#include "stats/binkley_line.h"
#include "text/numbers.h"
#include "text/text.h"

namespace corvane {

namespace {

// "The number in X": what X begins with, rounded to 32 bits; 0 for none.
std::int32_t NumberByTheRules(std::string_view text) { return ToInt32(TextToNumber(text)); }

// The rules count columns from 1.
int Column(std::size_t offset) { return static_cast<int>(offset) + 1; }

}  // namespace

// The kind tests in the order of the table, each on its own, as written.
void TreatLineByTheTable(SessionAssembler& assembler, std::string_view line) {
  using namespace binkley_line;
  if (MidText(line, Column(kTagOffset), static_cast<int>(kTag.size())) != kTag) return;
  const std::string day = MidText(line, Column(kDayOffset), static_cast<int>(kDayLength));
  const std::string time = MidText(line, Column(kTimeOffset), static_cast<int>(kTimeLength));
  const std::string message = MidText(line, Column(kMessageOffset), kMaxTextLength);
  const std::string upper = UpperText(message);
  const auto begins = [&upper](std::string_view words) { return upper.starts_with(words); };
  const auto holds = [&upper](std::string_view words) { return FindText(upper, words) != 0; };
  const auto after = [](const std::string& text, std::string_view words) {
    return MidText(text, FindText(text, words) + static_cast<int>(words.size()), kMaxTextLength);
  };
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
    const std::string text = MidText(message, FindText(upper, "SYSTEM: ") + 8, kMaxTextLength);
    std::string system = text;
    if (const int at = FindText(system, "@"); at != 0) system = LeftText(system, at - 1);
    assembler.CloseSession(day, time, seconds, system, text);
  }
}

}  // namespace corvane
