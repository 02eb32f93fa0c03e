/*
 * Checks how SessionAssembler turns mailer log lines into session records for a sink. The first
 * test feeds small logs to a fresh assembler and compares the records as text. The second drives
 * LineRead and TreatLineByTheTable side by side over generated lines, with closing lines in
 * between to bring the assembler's state out in a record. Two more tests cover the uncut system
 * text and figures that raise errors. The order of lines matters, since an assembler carries
 * direction, start and figures from one line to the next.
 */
#include "stats/session_assembler.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "stats/plain_line_treatment.h"
#include "support/raises.h"

namespace corvane {
namespace {

using testing::RaisedBy;

class RecordingSink : public SessionSink {
 public:
  void SessionEnded(const SessionRecord& record) override { records.push_back(record); }
  std::vector<SessionRecord> records;
};

// "+ 05 Mar 21:14:03 BINK Ring": the columns the mailer writes.
std::string Bink(std::string_view day_time, std::string_view message) {
  return "+ " + std::string(day_time) + " BINK " + std::string(message);
}

// One record as a line of text, so a table can say what it expects.
std::string Describe(const SessionRecord& r) {
  return "[" + r.Direction + "|" + r.StartTime + "|" + std::to_string(r.Speed) + "|" +
         std::to_string(r.Received) + "|" + std::to_string(r.Sent) + "|" + r.Day + "|" + r.EndTime +
         "|" + std::to_string(r.Seconds) + "|" + r.System + "]";
}

// Starts with a new assembler on each call, so no direction or start time passes from one case to
// the next. A session still open after the last line adds nothing to the result.
std::vector<std::string> Assemble(const std::vector<std::string>& lines) {
  RecordingSink sink;
  SessionAssembler assembler(sink);
  for (const std::string& line : lines) assembler.LineRead(line);
  std::vector<std::string> described;
  for (const SessionRecord& record : sink.records) described.push_back(Describe(record));
  return described;
}

struct ScanCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> records;
};

// Closes a session with the same values wherever it is used: day 05 Mar, end 21:17, 187 seconds
// and system 9:99/1, the part before the "@". What differs between two records closed by it
// therefore comes from the lines before.
const std::string kClose = Bink("05 Mar 21:17:32", "Seconds: 187 System: 9:99/1@9");

TEST(SessionAssembler, TableOfLogs) {
  // In the first case Ring gives the direction, Connect gives speed 14400 from the digits before
  // the slash, and the totals line gives 18432 and 2048, the figures behind the slashes. The start
  // comes from the connect line: in the fourth case RINGING at 21:18:00 leaves it at 21:14. A
  // totals line without "Total:" gives neither figure, while one without "Sent:" still gives the
  // received one.
  const ScanCase cases[] = {
      {"a whole inbound session",
       {Bink("05 Mar 21:14:03", "Ring"), Bink("05 Mar 21:14:20", "Connect 14400/ARQ/V42BIS"),
        Bink("05 Mar 21:17:31", "Received: 2/18432 Sent: 1/2048 CPS: 110 Total: 20480"), kClose},
       {"[In |21:14|14400|18432|2048|05 Mar|21:17|187|9:99/1]"}},
      {"a closing line alone: direction and start empty, figures missing",
       {kClose},
       {"[||-1|-1|-1|05 Mar|21:17|187|9:99/1]"}},
      {"lines that are not used",
       {"+ 05 Mar 21:14:03 BIN",  // 21 characters
        "+ 05 Mar 21:14:03 Bink Ring", "+ 05 Mar 21:14:03 XFER Dialing",
        "+ 05 Mar 21:14:03 BINK",  // 22 characters: used, empty message
        "+ 05 Mar 21:14:03 BINK ", kClose},
       {"[||-1|-1|-1|05 Mar|21:17|187|9:99/1]"}},
      {"kinds are found whatever the case of their opening words",
       {Bink("05 Mar 21:14:03", "dialing 9:99/2"), Bink("05 Mar 21:14:05", "Connect 2400"), kClose,
        Bink("05 Mar 21:18:00", "RINGING"), kClose, Bink("05 Mar 21:19:00", "no dial"),
        Bink("05 Mar 21:19:01", "Dialing"), kClose},
       {"[Out|21:14|2400|-1|-1|05 Mar|21:17|187|9:99/1]",
        "[In |21:14|-1|-1|-1|05 Mar|21:17|187|9:99/1]",
        "[Out|21:14|-1|-1|-1|05 Mar|21:17|187|9:99/1]"}},
      {"a connect line without a figure gives speed 0 and still sets the start",
       {Bink("05 Mar 21:14:20", "CONNECT"), kClose, Bink("05 Mar 21:15:20", "Connect fast"),
        kClose},
       {"[|21:14|0|-1|-1|05 Mar|21:17|187|9:99/1]", "[|21:15|0|-1|-1|05 Mar|21:17|187|9:99/1]"}},
      {"the later of two connect and two totals lines counts",
       {Bink("05 Mar 21:14:20", "Connect 2400"), Bink("05 Mar 21:14:30", "Connect 9600"),
        Bink("05 Mar 21:17:31", "Received: 0/1 Sent: 0/2 CPS: 0 Total: 3"),
        Bink("05 Mar 21:17:31", "Received: 0/10 Sent: 0/20 CPS: 0 Total: 30"), kClose},
       {"[|21:14|9600|10|20|05 Mar|21:17|187|9:99/1]"}},
      {"totals without slashes, without Total:, and without Sent:",
       {Bink("05 Mar 21:17:31", "Received: 18432 Sent: 2048 Total: 20480"), kClose,
        Bink("05 Mar 21:17:31", "Received: 2/18432 Sent: 1/2048 CPS: 110"), kClose,
        Bink("05 Mar 21:17:31", "Received: 2/18432 CPS: 110 Total: 20480"), kClose},
       {"[||-1|18432|2048|05 Mar|21:17|187|9:99/1]", "[||-1|-1|-1|05 Mar|21:17|187|9:99/1]",
        "[||-1|18432|-1|05 Mar|21:17|187|9:99/1]"}},
      {"a seconds line without System: closes nothing",
       {Bink("05 Mar 21:14:20", "Connect 2400"), Bink("05 Mar 21:17:00", "Seconds: 20"), kClose},
       {"[|21:14|2400|-1|-1|05 Mar|21:17|187|9:99/1]"}},
      {"the system name: cut at @, blanks kept, case as written",
       {Bink("05 Mar 21:17:32", "Seconds: 64 System: Tern Island @ 9:99/1"),
        Bink("05 Mar 21:17:33", "Seconds: 5 System: @1"),
        Bink("06 Mar 00:01:12", "Seconds: 127 System: Lighthouse Point BBS"),
        Bink("06 Mar 00:01:13", "Seconds: none System: x"),
        Bink("06 Mar 00:01:14", "seconds: 12 345 system: a@b@c")},
       {"[||-1|-1|-1|05 Mar|21:17|64|Tern Island ]", "[||-1|-1|-1|05 Mar|21:17|5|]",
        "[||-1|-1|-1|06 Mar|00:01|127|Lighthouse Point BBS]", "[||-1|-1|-1|06 Mar|00:01|0|x]",
        "[||-1|-1|-1|06 Mar|00:01|12345|a]"}},
      {"a closing line resets the figures and keeps direction and start",
       {Bink("05 Mar 21:14:03", "Dialing 9:99/2"), Bink("05 Mar 21:14:20", "Connect 2400"),
        Bink("05 Mar 21:17:31", "Received: 1/2 Sent: 3/4 Total: 6"), kClose, kClose},
       {"[Out|21:14|2400|2|4|05 Mar|21:17|187|9:99/1]",
        "[Out|21:14|-1|-1|-1|05 Mar|21:17|187|9:99/1]"}},
      {"lines after the last closing line yield nothing",
       {kClose, Bink("05 Mar 21:20:00", "Ring"), Bink("05 Mar 21:20:05", "Connect 2400")},
       {"[||-1|-1|-1|05 Mar|21:17|187|9:99/1]"}},
  };
  for (const ScanCase& c : cases) {
    EXPECT_EQ(Assemble(c.lines), c.records) << c.name;
  }
}

// Messages near every kind: its words in any case, cut short, followed by
// figures of every shape TextToNumber knows, and bytes that fold onto the
// words' letters or blanks.
const char* const kNearMessages[] = {
    "Ring",
    "RINGING",
    "Rin",
    "Rung",
    "No dial tone",
    "NO DIAL",
    "No\0dial",
    "NoDial",
    "Dialing 9:99/2",
    "DIALIN",
    "Dial",
    "Connect 14400/ARQ/V42BIS",
    "CONNECT 2400",
    "connect fast",
    "Connect",
    "Connect 12 345",
    "Connect 2400.5",
    "Connect -5",
    "Connect +5",
    "Connect 1e3",
    "Connect 1d2",
    "Connect 7E",
    "Connect 5 X",
    "Connect &H10",
    "Connect &17",
    "Connect 00000000000000012",
    "Connect 999999999",
    "Connect 12345678/ARQ",
    "Connect 00000001 x",
    "Connect 5/ARQ/V42BIS",
    "Connect 7\xb0 baud",
    "Connect 7:8 baud",
    "Connect 1234567890",
    "Connect 12\t3",
    "Connect  7 /x",
    "Connect 5 .",
    "Connect 5%",
    "Connect 5 %",
    "Connect 40000%",
    "Connect 5&",
    "Connect 3000000000",
    "Connect 5 5",
    "Connect 5\r5",
    "Connect\n5",
    "Received: 2/18432 Sent: 1/2048 CPS: 110 Total: 20480",
    "received: 18432 sent: 2048 total: 20480",
    "Received: 5/77 CPS: 1 Total: 77",
    "RECEIVED: 1/2 SENT: 3/4 TOTAL: 5",
    "Received:1/2 Sent: 3/4 Total: 5",
    "Received: 1/2 Sent:3/4 Total:5",
    "Received: 1/ 2 Sent: 3 /4 Total: 5",
    "Received: 1/2.5 Sent: 3/4% Total: 5",
    "Received: a:b Sent: : Total: :",
    "Received: 1/2 Sent: 3/4 Total: 5 Sent: 7/8",
    "Received: \0/1 Total: 2",
    "Seconds: 187 System: 9:99/1@9",
    "Seconds: 64 System: Tern Island @ 9:99/1",
    "seconds: 5 system: Lighthouse Point BBS",
    "Seconds: 3599 System: @",
    "Seconds: 20",
    "Seconds: none System: x",
    "SECONDS: 12 345 SYSTEM: a@b@c",
    "Seconds: 1.5e2 System: x",
    "Seconds: -3 System: x",
    "Seconds:7 System:x",
    "Seconds: 7 System:: x System: y",
    "Seconds: 9999999999 System: x",
    "Seconds: 5 system\x1a x",
    "Waiting for call",
    "Sysop: Ann Marlow",
    "CRC errors: 3",
};

// Lines made of the messages whole and cut at every length, in three
// cases, under four tags, and lines cut short of the message.
std::vector<std::string> LinesNearTheKinds() {
  // Flips bit 0x20, the difference between the upper and lower case of an ASCII letter, so "Ring"
  // becomes "rING".
  const auto swap_case = [](std::string text) {
    for (char& byte : text) {
      // isalpha needs a value in the range of unsigned char; a byte such as 0xb0 can be negative
      // as a plain char.
      if (std::isalpha(static_cast<unsigned char>(byte))) byte ^= 0x20;
    }
    return text;
  };
  std::vector<std::string> lines;
  for (const char* const tag : {"BINK", "Bink", "BINQ", "XFER"}) {
    for (const char* const message : kNearMessages) {
      const std::string whole = message;
      for (const std::string& variant : {whole, swap_case(whole)}) {
        // Runs from the empty message to the whole one, hence the <=. "Ring" gives five lines for
        // each tag and variant.
        for (std::size_t length = 0; length <= variant.size(); ++length) {
          lines.push_back("+ 05 Mar 21:14:03 " + std::string(tag) + " " +
                          variant.substr(0, length));
        }
      }
    }
  }
  const std::string closing = kClose;
  // These cuts fall inside the day, the time, the tag and the words, so that reads at fixed
  // columns meet lines too short for them. The whole closing line is left out, as the test feeds
  // it after each line anyway.
  for (std::size_t length = 0; length < closing.size(); ++length) {
    lines.push_back(closing.substr(0, length));
  }
  return lines;
}

// LineRead, the fast path, against the plain treatment of the table: the
// same records handed over, the same error raised, line by line.
TEST(SessionAssembler, FastPathAgreesWithThePlainTreatment) {
  RecordingSink fast_sink;
  RecordingSink plain_sink;
  SessionAssembler fast(fast_sink);
  SessionAssembler plain(plain_sink);
  const std::vector<std::string> lines = LinesNearTheKinds();
  std::size_t raised = 0;
  // Each line follows a ring and a dialing line in turn, so that a change of
  // direction always shows, and is followed by a closing line, so that
  // what it set shows.
  for (const std::string& line : lines) {
    for (const std::string& before :
         {Bink("05 Mar 21:14:00", "Ring"), Bink("05 Mar 21:14:00", "Dialing")}) {
      fast.LineRead(before);
      TreatLineByTheTable(plain, before);
      // RaisedBy turns the error into a value, so the loop goes on with the same assemblers after
      // a line that raised, and "no error" is a result to compare as well.
      const std::optional<ErrorCode> fast_error = RaisedBy([&] { fast.LineRead(line); });
      const std::optional<ErrorCode> plain_error =
          RaisedBy([&] { TreatLineByTheTable(plain, line); });
      ASSERT_EQ(fast_error, plain_error) << line;
      if (fast_error) ++raised;
      fast.LineRead(kClose);
      TreatLineByTheTable(plain, kClose);
      // Comparing the counts first catches a line that closed a session in one treatment alone.
      // Calling back() below is valid because the closing line just read has handed over a record.
      ASSERT_EQ(fast_sink.records.size(), plain_sink.records.size()) << line;
      ASSERT_EQ(Describe(fast_sink.records.back()), Describe(plain_sink.records.back())) << line;
      ASSERT_EQ(fast_sink.records.back().SystemText, plain_sink.records.back().SystemText) << line;
    }
  }
  // If no figure went out of range, the error comparison above would have matched nothing but
  // empty results.
  EXPECT_GT(raised, 0u) << "some figures should be out of range";
  // Each line is followed by two closing lines, one per direction, so there are at least twice as
  // many records as lines. With no lines at all this fails too, as 0 is not greater than 0.
  EXPECT_GT(fast_sink.records.size(), lines.size());
}

// The address stands behind the "@" that cuts the system's name.
TEST(SessionAssembler, TheSystemsWholeTextGoesWithTheRecord) {
  RecordingSink sink;
  SessionAssembler assembler(sink);
  // Two blanks have to survive here: the one before the "@", which ends System, and the one at the
  // end of the line, which ends SystemText.
  assembler.LineRead(Bink("05 Mar 21:17:32", "Seconds: 64 System: Tern Island @ 9:99/1 "));
  assembler.LineRead(Bink("05 Mar 21:17:33", "Seconds: 5 System: Lighthouse Point BBS"));
  ASSERT_EQ(sink.records.size(), 2u);
  EXPECT_EQ(sink.records[0].System, "Tern Island ");
  EXPECT_EQ(sink.records[0].SystemText, "Tern Island @ 9:99/1 ");
  EXPECT_EQ(sink.records[1].SystemText, "Lighthouse Point BBS");
}

// 3000000000 is past the 32-bit maximum of 2147483647 and raises Overflow. "5.5%" is small enough
// but raises TypeMismatch, so the kind of error depends on the shape of a figure as well as its
// size.
TEST(SessionAssembler, FiguresOutsideThirtyTwoBitsStopTheScan) {
  RecordingSink sink;
  SessionAssembler assembler(sink);
  EXPECT_EQ(RaisedBy([&] {
              assembler.LineRead(Bink("05 Mar 21:17:32", "Seconds: 3000000000 System: x"));
            }),
            ErrorCode::Overflow);
  EXPECT_EQ(RaisedBy([&] { assembler.LineRead(Bink("05 Mar 21:14:20", "Connect 5.5%")); }),
            ErrorCode::TypeMismatch);
  // The closing line raised before it handed over its record, so the sink got nothing.
  EXPECT_TRUE(sink.records.empty());
}

}  // namespace
}  // namespace corvane
