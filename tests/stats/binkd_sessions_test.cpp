/*
 * Feeds log lines in binkd's form to SessionAssembler and checks the sessions and failed calls
 * that reach the sink. Lines go from the Binkd helper through Assemble, which sends them down two
 * routes into two sinks, and the text events are compared with each other and then with the
 * expected ones. An opening line is held under its process id until a done line with the same id
 * turns it into a session, so the order of lines matters. Later tests take the process id parser
 * alone, Binkley lines mixed in, and the limit on open sessions.
 */
#include "stats/binkd_sessions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stats/plain_line_treatment.h"
#include "stats/session_assembler.h"

namespace corvane {
namespace {

// Sessions and calls in the order the sink had them, each as a line of
// text, so that a table can say what it expects.
class RecordingSink : public SessionSink {
 public:
  // Received stands before sent, the reverse of binkd's S/R order, so a swap of the two shows in
  // the text. A figure that is not known appears as -1, and an unknown text leaves nothing between
  // its bars.
  void SessionEnded(const SessionRecord& r) override {
    events.push_back("[" + r.Direction + "|" + r.StartTime + "|" + std::to_string(r.Speed) + "|" +
                     std::to_string(r.Received) + "|" + std::to_string(r.Sent) + "|" + r.Day + "|" +
                     r.EndTime + "|" + std::to_string(r.Seconds) + "|" + r.System + "|" + r.Status +
                     "]");
  }
  // The word in front keeps these apart from the bracketed sessions, since both kinds go into one
  // list.
  void CallNotConnected(const UnconnectedCall& call) override {
    events.push_back("call " + call.Day + " " + call.System);
  }
  std::vector<std::string> events;
};

// "+ 24 Dec 10:02:13 [4159] message", as binkd writes it.
std::string Binkd(std::string_view clock, unsigned pid, std::string_view message) {
  // The day is fixed, so a case that runs past midnight says 24 Dec on both sides and its duration
  // has to come from the clocks alone.
  return "+ 24 Dec " + std::string(clock) + " [" + std::to_string(pid) + "] " +
         std::string(message);
}

// The lines through the fast path and through the plain treatment; both
// must give the same events, which are returned.
std::vector<std::string> Assemble(const std::vector<std::string>& lines) {
  // Separate sinks and assemblers, so that a session left open on one route cannot be closed by
  // the other.
  RecordingSink fast_sink;
  RecordingSink plain_sink;
  SessionAssembler fast(fast_sink);
  SessionAssembler plain(plain_sink);
  for (const std::string& line : lines) {
    fast.LineRead(line);
    TreatLineByTheTable(plain, line);
  }
  // A difference is recorded without stopping the test. The caller then holds the fast events
  // against its table, which also catches an error that both routes share.
  EXPECT_EQ(fast_sink.events, plain_sink.events);
  return fast_sink.events;
}

// S/R puts sent first: 301500 bytes sent and 714690 received, which the sink prints as
// 714690|301500. The system comes out as 2:5020/2, without the @fidonet part.
const std::string kDoneFrom2 = "done (from 2:5020/2@fidonet, OK, S/R: 2/3 (301500/714690 bytes))";

TEST(BinkdSessions, TableOfLogs) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    // Empty when none of the lines may reach the sink.
    std::vector<std::string> events;
  };
  // Seconds run from the opening clock to the done clock: 10:02:13 to 10:03:20 is 67, and 23:59:50
  // to 00:00:15 is 10 + 15 = 25. When the done line has "?" for the system, the first addr: line
  // under that process id supplies it, and without one the "?" stays. In the byte count case
  // 2147483647 still fits a signed 32-bit number and is kept as sent; 2147483648 is one too many
  // and becomes -1 as received.
  const Case cases[] = {
      {"an incoming session: bytes received and sent in the done line's S/R order",
       {Binkd("10:02:13", 4159, "incoming session with 127.0.0.1"),
        Binkd("10:02:14", 4159, "addr: 2:5020/2@fidonet"), Binkd("10:03:20", 4159, kDoneFrom2)},
       {"[In |10:02|-1|714690|301500|24 Dec|10:03|67|2:5020/2|OK]"}},
      {"an outgoing session that failed",
       {Binkd("10:02:13", 77, "outgoing session with host.example:24554 [192.0.2.1]"),
        Binkd("10:02:15", 77, "done (to 2:5020/1@fidonet, failed, S/R: 0/0 (0/0 bytes))")},
       {"[Out|10:02|-1|0|0|24 Dec|10:02|2|2:5020/1|failed]"}},
      {"interleaved by process: each done line closes its own",
       {Binkd("10:00:00", 1, "incoming session with a"),
        Binkd("10:00:05", 2, "outgoing session with b:24554"),
        Binkd("10:00:30", 2, "done (to 2:5020/9@fidonet, OK, S/R: 1/0 (10/0 bytes))"),
        Binkd("10:01:00", 1, kDoneFrom2)},
       {"[Out|10:00|-1|0|10|24 Dec|10:00|25|2:5020/9|OK]",
        "[In |10:00|-1|714690|301500|24 Dec|10:01|60|2:5020/2|OK]"}},
      {"a done line whose opening is not in the log: no start, no duration",
       {Binkd("10:03:20", 4159, "done (to 2:5020/1, OK, S/R: 0/1 (0/5 bytes))")},
       {"[Out||-1|5|0|24 Dec|10:03|-1|2:5020/1|OK]"}},
      {"a remote that never said who it is: the session's first addr: line",
       {Binkd("10:00:00", 5, "incoming session with 127.0.0.1"),
        Binkd("10:00:01", 5, "addr: 2:5020/7@fidonet (n/a or busy)"),
        Binkd("10:00:01", 5, "addr: 2:5020/8@fidonet"),
        Binkd("10:00:02", 5, "done (?, failed, S/R: 0/0 (0/0 bytes))")},
       {"[In |10:00|-1|0|0|24 Dec|10:00|2|2:5020/7|failed]"}},
      {"no address at all",
       {Binkd("10:00:02", 5, "done (?, failed, S/R: 0/0 (0/0 bytes))")},
       {"[In ||-1|0|0|24 Dec|10:00|-1|?|failed]"}},
      {"past midnight: the seconds across it",
       {Binkd("23:59:50", 9, "incoming session with a"), Binkd("00:00:15", 9, kDoneFrom2)},
       {"[In |23:59|-1|714690|301500|24 Dec|00:00|25|2:5020/2|OK]"}},
      {"a new opening under the same process replaces the old one",
       {Binkd("10:00:00", 9, "outgoing session with a:1"),
        Binkd("10:05:00", 9, "incoming session with b"), Binkd("10:05:10", 9, kDoneFrom2)},
       {"[In |10:05|-1|714690|301500|24 Dec|10:05|10|2:5020/2|OK]"}},
      {"a session killed before its done line gives no row, its process no more",
       {Binkd("10:00:00", 9, "incoming session with a"), Binkd("10:00:01", 10, kDoneFrom2)},
       {"[In ||-1|714690|301500|24 Dec|10:00|-1|2:5020/2|OK]"}},
      {"a call that never connected",
       {Binkd("10:00:00", 712, "call to 2:5020/9@fidonet"),
        Binkd("10:00:01", 712, "connection to 2:5020/9@fidonet failed: Connection refused")},
       {"call 24 Dec 2:5020/9"}},
      {"byte counts past 32 bits are not available",
       {Binkd("10:00:00", 3, "done (from 1:2/3, OK, S/R: 1/1 (2147483647/2147483648 bytes))")},
       {"[In ||-1|-1|2147483647|24 Dec|10:00|-1|1:2/3|OK]"}},
      {"other messages, and done lines of another form, are passed over",
       {Binkd("10:00:00", 3, "incoming from 127.0.0.1 (59102)"),
        Binkd("10:00:00", 3, "done (from 1:2/3, OK)"),
        Binkd("10:00:00", 3, "done (from 1:2/3, maybe, S/R: 1/1 (1/1 bytes))"),
        Binkd("10:00:00", 3, "done (from 1:2/3, OK, S/R: x/1 (1/1 bytes))"),
        Binkd("10:00:00", 3, "connection to failed"), Binkd("10:00:00", 3, "addr"),
        Binkd("10:00:00", 3, "")},
       {}},
      {"lines not in binkd's form are Binkley's, and pass over",
       {"+ 24 Dec 10:00:00 [12 done (from 1:2/3, OK, S/R: 1/1 (1/1 bytes))",
        "+ 24 Dec 10:0x:00 [12] done (from 1:2/3, OK, S/R: 1/1 (1/1 bytes))",
        "+ 24 Dec 10:00:00 [] done (from 1:2/3, OK, S/R: 1/1 (1/1 bytes))",
        "+ 24 Dec 10:00:00 [12345678901] done (from 1:2/3, OK, S/R: 1/1 (1/1 bytes))",
        "+ 24 Dec 10:00:00 [12]done (from 1:2/3, OK, S/R: 1/1 (1/1 bytes))"},
       {}},
  };
  // Assemble builds new assemblers for each case, so a session left open in one, such as the
  // killed one, cannot change the next.
  for (const Case& c : cases) EXPECT_EQ(Assemble(c.lines), c.events) << c.name;
}

// The process id read eight digits at once agrees with the digits read one
// by one, whatever byte stands at any place among them, for every length a
// process id may have and one more.
TEST(BinkdSessions, ProcessIdsAsTheirDigitsSay) {
  for (std::size_t length = 1; length <= binkd_line::kMaxPidDigits + 1; ++length) {
    for (std::size_t place = 0; place < length; ++place) {
      for (int byte = 0; byte < 256; ++byte) {
        // The other places hold a valid digit, so the byte under test alone decides whether the
        // text is all digits.
        std::string digits(length, '7');
        digits[place] = static_cast<char>(byte);
        const std::string line = "+ 24 Dec 10:00:00 [" + digits + "] addr: 1:2/3";
        std::uint64_t expected = 0;
        bool all_digits = length <= binkd_line::kMaxPidDigits;
        for (const char digit : digits) {
          all_digits = all_digits && digit >= '0' && digit <= '9';
          // For a byte below '0' the subtraction wraps round as an unsigned number. That does no
          // harm, because all_digits is already false and the value is then not used.
          expected = expected * 10 + static_cast<std::uint64_t>(digit - '0');
        }
        // Digits alone are not enough, as the value must also fit 32 bits. Where ten digits are
        // allowed, 7777777777 is above 4294967295 and out of form, while 3777777777 is in form.
        const bool in_form = all_digits && expected <= UINT32_MAX;
        binkd_line::Parts parts;
        ASSERT_EQ(binkd_line::Cut(line, parts), in_form) << line;
        // The id is compared only after Cut has accepted the line; for a refused line the test
        // expects nothing of parts.
        if (in_form) {
          ASSERT_EQ(parts.pid, expected) << line;
        }
      }
    }
  }
}

// Binkley's lines and binkd's in one log: each kind is read by its own
// rules, and neither touches the other's sessions.
TEST(BinkdSessions, MixedWithBinkleyLines) {
  // The binkd row comes first because its done line stands before Binkley's closing line: events
  // follow the closings, not the openings. Binkley's row has no byte counts and no status in these
  // lines, hence -1 twice and an empty last field.
  EXPECT_EQ(
      Assemble({"+ 05 Mar 21:14:03 BINK Dialing", Binkd("10:00:00", 1, "incoming session with a"),
                "+ 05 Mar 21:14:20 BINK Connect 14400", Binkd("10:00:09", 1, kDoneFrom2),
                "+ 05 Mar 21:17:32 BINK Seconds: 187 System: 9:99/1@9"}),
      (std::vector<std::string>{"[In |10:00|-1|714690|301500|24 Dec|10:00|9|2:5020/2|OK]",
                                "[Out|21:14|14400|-1|-1|05 Mar|21:17|187|9:99/1|]"}));
}

// Past kMaxOpen sessions without their done lines, the one opened first is
// dropped: its done line then gives a row without start or duration.
TEST(BinkdSessions, TableStaysBounded) {
  RecordingSink sink;
  SessionAssembler assembler(sink);
  // One opening more than the table holds, with ids from 1 up, so id 1 is the oldest and the one
  // that has to go.
  for (unsigned pid = 1; pid <= BinkdSessions::kMaxOpen + 1; ++pid) {
    assembler.LineRead(Binkd("10:00:00", pid, "incoming session with a"));
  }
  EXPECT_EQ(assembler.Binkd().OpenCount(), BinkdSessions::kMaxOpen);
  // Id 1 has lost its opening, so its row has no start and leaves the count as it was. Id 2 is
  // still open: it gives 5 seconds and brings the count down to kMaxOpen - 1.
  assembler.LineRead(Binkd("10:00:05", 1, kDoneFrom2));
  assembler.LineRead(Binkd("10:00:05", 2, kDoneFrom2));
  EXPECT_EQ(sink.events,
            (std::vector<std::string>{"[In ||-1|714690|301500|24 Dec|10:00|-1|2:5020/2|OK]",
                                      "[In |10:00|-1|714690|301500|24 Dec|10:00|5|2:5020/2|OK]"}));
  // Sessions that open and close for ever keep the table and its order of
  // openings small.
  for (unsigned round = 0; round < 10 * BinkdSessions::kMaxOpen; ++round) {
    // Ids 5000 to 5006 must stay clear of those opened above, or a round would replace and close
    // one of them and the final count would be too low. Each round adds one session and takes it
    // away again, so the table never passes its limit here.
    assembler.LineRead(Binkd("10:00:00", 5000 + round % 7, "incoming session with a"));
    assembler.LineRead(Binkd("10:00:01", 5000 + round % 7, kDoneFrom2));
  }
  EXPECT_EQ(assembler.Binkd().OpenCount(), BinkdSessions::kMaxOpen - 1);
}

}  // namespace
}  // namespace corvane
