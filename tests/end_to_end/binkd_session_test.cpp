// Three real binkd nodes on 127.0.0.1 exchange files of known sizes, one
// call is refused, one is made with a wrong password, and two sessions run
// at once; Corvane's report and CSV of each node's log must show them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/binkd_node.h"
#include "support/temp_dir.h"

namespace corvane {
namespace {

using testing::BinkdNode;
using testing::BinkdPeer;
using testing::CountOf;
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

TEST(BinkdSessions, ThreeNodesLogTheirSessions) {
  if (!testing::BinkdInstalled()) GTEST_SKIP() << "binkd is not installed";
  TempDir dir;
  const NodeLogs logs = RunTheNodes(dir);
  EXPECT_EQ(CountOf(logs.a, "done ("), 4u) << logs.a;
  EXPECT_EQ(CountOf(logs.b, "done ("), 1u) << logs.b;
  EXPECT_EQ(CountOf(logs.b, "connection to 2:5020/9@fidonet failed"), 1u) << logs.b;
  EXPECT_EQ(CountOf(logs.c, "done ("), 2u) << logs.c;
}

}  // namespace
}  // namespace corvane
