// Three real binkd nodes on 127.0.0.1 exchange files of known sizes, one
// call is refused, one is made with a wrong password, and two sessions run
// at once; Corvane's report and CSV of each node's log must show them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/binkd_node.h"
#include "support/site.h"
#include "support/temp_dir.h"

namespace corvane {
namespace {

using testing::BinkdNode;
using testing::CountOf;
using testing::Site;
using testing::TempDir;

constexpr char kA[] = "2:5020/1@fidonet";
constexpr char kB[] = "2:5020/2@fidonet";
constexpr char kC[] = "2:5020/3@fidonet";
// Nothing listens for this one: B's call to it is refused.
constexpr char kNobody[] = "2:5020/9@fidonet";

// The logs of one run of the three nodes.
struct NodeLogs {
  std::string a;
  std::string b;
  std::string c;
};

// A serves; B calls A and, while that session is held open by A, C calls
// A; then C calls A once more with a wrong password. B's call to a node
// that does not listen is refused. Every wait is for an event in a log.
NodeLogs RunTheNodes(const TempDir& dir) {
  BinkdNode a(dir.File("a"), kA, testing::FreeLocalPort());
  BinkdNode b(dir.File("b"), kB, testing::FreeLocalPort());
  BinkdNode c(dir.File("c"), kC, testing::FreeLocalPort());
  const int nobody_port = testing::FreeLocalPort();

  // A holds B's session open on receiving hold.bin until the test releases
  // it, so that C's session runs inside it; the wait is bounded on its own.
  const std::string release = dir.File("release");
  testing::WriteBytes(
      dir.File("hold.sh"),
      "i=0\nwhile [ ! -e '" + release + "' ] && [ $i -lt 1200 ]; do sleep 0.1; i=$((i+1)); done\n");
  const std::string a_config =
      a.Configure({{kB, b.Port(), "secret-ab"}, {kC, c.Port(), "secret-ac"}},
                  {"exec \"!/bin/sh " + dir.File("hold.sh") + "\" *hold.bin"});
  const std::string b_config =
      b.Configure({{kA, a.Port(), "secret-ab"}, {kNobody, nobody_port, "secret-b9"}});
  const std::string c_config = c.Configure({{kA, a.Port(), "secret-ac"}});
  const std::string c_wrong = c.Configure({{kA, a.Port(), "not-the-secret"}}, {}, "wrong.cfg");

  a.QueueFile(kB, "to-b.bin", 4567);
  a.QueueFile(kC, "to-c.bin", 6000);
  b.QueueFile(kA, "hold.bin", 1000);
  b.QueueFile(kA, "from-b.bin", 2345);
  b.QueueFile(kNobody, "never.bin", 10);
  c.QueueFile(kA, "from-c.bin", 3000);

  a.StartServer(a_config);
  b.StartCall(b_config);
  EXPECT_TRUE(a.WaitForLog("hold.bin -> ")) << a.Log();
  EXPECT_EQ(c.CallOut(c_config), 0) << c.Log();
  EXPECT_TRUE(a.WaitForLog("done (from " + std::string(kC))) << a.Log();
  testing::WriteBytes(release, "");
  EXPECT_EQ(b.FinishCall(), 0) << b.Log();
  EXPECT_TRUE(a.WaitForLog("done (from " + std::string(kB))) << a.Log();
  c.CallOut(c_wrong, kA);
  EXPECT_TRUE(a.WaitForLog("done (", 3)) << a.Log();
  // A caller that hangs up before it says who it is.
  testing::ConnectAndHangUp(a.Port());
  EXPECT_TRUE(a.WaitForLog("done (?, failed")) << a.Log();
  a.StopServer();
  return {a.Log(), b.Log(), c.Log()};
}

// What Corvane made of one node's log: its report, and the CSV's records
// as Python's csv module reads them by column name, one line per session:
// direction|start given|system|received|sent|speed|seconds given|status.
struct CorvaneView {
  int exit_status = -1;
  std::string report;
  std::string csv;
  std::vector<std::string> sessions;
};

CorvaneView RunCorvaneOn(const std::string& log) {
  Site site;
  site.Write("binkd.log", log);
  site.Write("CORVANE.CFG",
             "CORVANE binkd.log\r\nMSG report.txt\r\nTOTALS ON\r\nCSV sessions.csv\r\n");
  site.Write("sessions.py", R"(import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    for row in csv.DictReader(f, strict=True):
        print('|'.join([row['direction'], 'start' if row['start'] else '', row['system'],
                        row['received'], row['sent'], row['speed'],
                        'seconds' if row['seconds'] else '', row['status']]))
)");
  CorvaneView view;
  view.exit_status = site.Run().exit_status;
  view.report = site.Read("report.txt");
  view.csv = site.Read("sessions.csv");
  const std::string command = "python3 '" + site.Path("sessions.py") + "' '" +
                              site.Path("sessions.csv") + "' >'" + site.Path("sessions.txt") + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  const std::string listed = site.Read("sessions.txt");
  for (std::size_t start = 0; start < listed.size();) {
    const std::size_t end = listed.find('\n', start);
    view.sessions.push_back(listed.substr(start, end - start));
    start = end + 1;
  }
  return view;
}

// The report's session rows as the same line per session, from their
// columns: direction, start, system, received, sent, speed, duration.
std::vector<std::string> RowsOf(const std::string& report) {
  const auto trimmed = [](std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  };
  // The CSV leaves a missing figure empty; the report shows the missing text.
  const auto missing_is_empty = [](const std::string& shown) {
    return shown == "n/a" ? std::string() : shown;
  };
  std::vector<std::string> rows;
  for (std::size_t start = 0; start < report.size();) {
    const std::size_t end = report.find("\r\n", start);
    const std::string line = report.substr(start, end - start);
    start = end + 2;
    if (!line.starts_with("  In ") && !line.starts_with("  Out")) continue;
    rows.push_back(
        trimmed(line.substr(2, 3)) + "|" + (line.substr(7, 5) == "n/a  " ? "" : "start") + "|" +
        trimmed(line.substr(20, 15)) + "|" + trimmed(line.substr(35, 9)) + "|" +
        trimmed(line.substr(44, 9)) + "|" + missing_is_empty(trimmed(line.substr(53, 7))) + "|" +
        (trimmed(line.substr(61)) == "n/a" ? "" : "seconds"));
  }
  return rows;
}

// The CSV's lines without their status, to compare with the report's rows.
std::vector<std::string> WithoutStatus(const std::vector<std::string>& sessions) {
  std::vector<std::string> rows;
  for (const std::string& session : sessions) rows.push_back(session.substr(0, session.rfind('|')));
  return rows;
}

TEST(BinkdSessions, ThreeNodesLogTheirSessions) {
  if (!testing::BinkdInstalled()) GTEST_SKIP() << "binkd is not installed";
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  TempDir dir;
  const NodeLogs logs = RunTheNodes(dir);
  ASSERT_EQ(CountOf(logs.a, "done ("), 4u) << logs.a;
  ASSERT_EQ(CountOf(logs.b, "done ("), 1u) << logs.b;
  ASSERT_EQ(CountOf(logs.b, "connection to 2:5020/9@fidonet failed"), 1u) << logs.b;
  ASSERT_EQ(CountOf(logs.c, "done ("), 2u) << logs.c;

  // A served: C's session inside B's, so C's ends first; then the wrong
  // password and the caller that hung up. The speed is never known.
  const CorvaneView a = RunCorvaneOn(logs.a);
  EXPECT_EQ(a.exit_status, 0);
  EXPECT_EQ(a.sessions, (std::vector<std::string>{"In|start|2:5020/3|3000|6000||seconds|OK",
                                                  "In|start|2:5020/2|3345|4567||seconds|OK",
                                                  "In|start|2:5020/3|0|0||seconds|failed",
                                                  "In|start|?|0|0||seconds|failed"}))
      << logs.a;
  EXPECT_EQ(RowsOf(a.report), WithoutStatus(a.sessions)) << a.report;
  EXPECT_NE(a.report.find("  Total: 4 sessions, 4 in, 0 out, 2 failed"), std::string::npos)
      << a.report;
  // Kept in the test's XML output (--gtest_output), to be shown beside it.
  ::testing::Test::RecordProperty("node_a_log", logs.a);
  ::testing::Test::RecordProperty("node_a_report", a.report);
  ::testing::Test::RecordProperty("node_a_csv", a.csv);

  // B called A, and the node that does not listen.
  const CorvaneView b = RunCorvaneOn(logs.b);
  EXPECT_EQ(b.exit_status, 0);
  EXPECT_EQ(b.sessions, std::vector<std::string>{"Out|start|2:5020/1|4567|3345||seconds|OK"})
      << logs.b;
  EXPECT_EQ(RowsOf(b.report), WithoutStatus(b.sessions)) << b.report;
  EXPECT_NE(b.report.find("  Total: 1 session, 0 in, 1 out, 1 call not connected"),
            std::string::npos)
      << b.report;
  EXPECT_NE(b.report.find("  2:5020/9 "), std::string::npos) << b.report;

  // C called A twice, the second time with a password A does not know.
  const CorvaneView c = RunCorvaneOn(logs.c);
  EXPECT_EQ(c.exit_status, 0);
  EXPECT_EQ(c.sessions, (std::vector<std::string>{"Out|start|2:5020/1|6000|3000||seconds|OK",
                                                  "Out|start|2:5020/1|0|0||seconds|failed"}))
      << logs.c;
  EXPECT_EQ(RowsOf(c.report), WithoutStatus(c.sessions)) << c.report;
}

}  // namespace
}  // namespace corvane
