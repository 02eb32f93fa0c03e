/*
 * Builds a made-up binkd log from one seeded random stream and writes it line by line. Opening a
 * session plans all its messages up front and queues them; each later step picks a running
 * session, moves the shared clock and prints that session's next message, so stamps follow file
 * order while sessions interleave. Peers, process numbers, message contents and interleaving share
 * one generator, so an added or removed draw shifts what follows it for a given seed. Sessions
 * open only below the size target, and after that the running ones are drained.
 */
#include "binkd_log.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "log_pieces.h"

namespace corvane::bench {

namespace {

struct Peer {
  std::string address;  // 2:5020/123@fidonet
  std::string host;     // f123.n5020.z2.binkp.net
  std::string ip;
  std::string name;
  std::string sysop;
  std::string location;
};

// Draws the fixed set of 64 remote systems. The last octet runs from 1 to 64, so each IP differs,
// while two peers may draw the same net and node.
std::vector<Peer> MakePeers(Random& random) {
  std::vector<Peer> peers;
  for (std::uint64_t i = 0; i < 64; ++i) {
    Peer peer;
    const std::uint64_t net = 5000 + random.Between(0, 90);
    const std::uint64_t node = 1 + random.Between(0, 400);
    peer.address = "2:";
    AppendNumber(peer.address, net);
    peer.address.push_back('/');
    AppendNumber(peer.address, node);
    peer.address += "@fidonet";
    peer.host = "f";
    AppendNumber(peer.host, node);
    peer.host += ".n";
    AppendNumber(peer.host, net);
    peer.host += ".z2.binkp.net";
    peer.ip = "192.0.2.";
    AppendNumber(peer.ip, 1 + i);
    AppendSystemName(peer.name, random);
    AppendPersonName(peer.sysop, random);
    peer.location.append(random.Pick(kPlaceFirst));
    peer.location += ", ";
    peer.location.append(random.Pick(kPlaceSecond));
    peers.push_back(std::move(peer));
  }
  return peers;
}

// One line still to be written: binkd's level mark and the message.
struct Planned {
  char mark;
  std::string message;
};

// A session in progress: its process and the lines it has left, in order.
struct Running {
  std::uint64_t pid = 0;
  std::vector<Planned> lines;
  // Index of the first line not yet written; it stays below lines.size() for as long as Step keeps
  // the session in running_.
  std::size_t next = 0;
};

class BinkdLog {
 public:
  BinkdLog(std::FILE* file, std::uint64_t seed)
      : file_(file), random_(seed), peers_(MakePeers(random_)) {
    line_.reserve(256);
  }

  // A target of zero writes nothing, not even the start lines. Otherwise the log overshoots by
  // whatever the open sessions still have queued; a failed write ends the loop at once and leaves
  // those sessions cut short.
  bool Write(std::uint64_t target_bytes) {
    if (target_bytes == 0) return true;
    Start();
    while ((file_.BytesWritten() < target_bytes || !running_.empty()) && !file_.Failed())
      Step(target_bytes);
    return !file_.Failed();
  }

 private:
  // Clears line_ before appending to it, so the message must not be a view into line_.
  void Line(std::uint64_t pid, char mark, std::string_view message) {
    line_.clear();
    line_.push_back(mark);
    line_.push_back(' ');
    clock_.AppendStamp(line_);
    line_ += " [";
    AppendNumber(line_, pid);
    line_ += "] ";
    line_.append(message);
    line_.push_back('\n');
    file_.Put(line_);
  }

  void Advance(std::uint64_t seconds) { clock_.Advance(seconds); }

  // Process numbers climb by 1 to 40 and start again at 300 once past 4000000: 3999990 plus 25
  // gives 4000015, so 300 is returned.
  std::uint64_t NextPid() {
    pid_ += random_.Between(1, 40);
    if (pid_ > 4000000) pid_ = 300;
    return pid_;
  }

  // binkd writes a blank line before the first line of each start.
  void Start() {
    file_.Put("\n");
    // Kept for the whole log, as the incoming and rc lines are written under this process and not
    // the session's own.
    server_ = NextPid();
    Line(server_, ' ', "BEGIN, binkd/1.1a-115/Linux -D /etc/binkd/binkd.cfg");
    Line(server_, ' ', "servmgr started");
    Line(server_, '-', "servmgr listen on *:24554");
    Line(server_, ' ', "clientmgr started");
  }

  // Either opens a session or writes one line of a running one. With one to three sessions running
  // and the target not reached, an opening comes up 8 times in 100; with none running it is
  // certain.
  void Step(std::uint64_t target_bytes) {
    const bool may_open = file_.BytesWritten() < target_bytes && running_.size() < 4;
    if (running_.empty() || (may_open && random_.Percent(8))) {
      // The long jump is made only while nothing runs, so a quiet stretch never falls inside a
      // session.
      if (running_.empty()) Advance(random_.Percent(85) ? random_.Between(5, 900) : 3600);
      Open();
      return;
    }
    // Between includes both ends, hence size() - 1, which would wrap around on an empty list; the
    // branch above has already returned in that case.
    Running& session = running_[static_cast<std::size_t>(random_.Between(0, running_.size() - 1))];
    Advance(random_.Percent(70) ? 0 : random_.Between(1, 3));
    const Planned& planned = session.lines[session.next++];
    Line(session.pid, planned.mark, planned.message);
    if (session.next == session.lines.size()) {
      // The pid is copied first because the last session is moved over the finished slot. That
      // changes the order of running_, which carries no meaning since sessions are picked at
      // random.
      const std::uint64_t pid = session.pid;
      session = std::move(running_.back());
      running_.pop_back();
      Line(server_, ' ', "rc(" + std::to_string(pid) + ")=0");
    }
  }

  void Open() {
    // The first six peers take 60 percent of sessions outright and 6 in 64 of the rest, about 64
    // percent together.
    const Peer& peer = peers_[static_cast<std::size_t>(
        random_.Percent(60) ? random_.Between(0, 5) : random_.Between(0, peers_.size() - 1))];
    Running session;
    session.pid = NextPid();
    // Of 100 rolls, 0 to 9 are refused calls, 10 to 49 outgoing, 50 to 93 incoming, and 94 to 99
    // incoming with a bad password, so an outgoing session never fails on its password.
    const std::uint64_t roll = random_.Between(0, 99);
    if (roll < 10) {
      Refused(session, peer);
    } else {
      const bool outgoing = roll < 50;
      if (!outgoing) {
        // Written at once by the server process, while the session's own lines are only being
        // queued.
        std::string message = "incoming from " + peer.ip + " (";
        AppendNumber(message, random_.Between(30000, 60000));
        Line(server_, '-', message + ")");
      }
      Exchange(session, peer, outgoing, roll >= 94);
    }
    running_.push_back(std::move(session));
  }

  void Refused(Running& session, const Peer& peer) {
    session.lines = {{'+', "call to " + peer.address},
                     {' ', "trying " + peer.host + " [" + peer.ip + "]:24554..."},
                     {'?', "connection to " + peer.address + " failed: Connection refused"}};
  }

  std::string Hex32() {
    // One 64-bit draw gives sixteen digits; the CRAM-MD5 line joins two calls for thirty-two.
    std::string hex;
    AppendHex(hex, random_.Next(), 16);
    return hex;
  }

  // The remote's clock as its TIME message gives it.
  std::string TimeText() {
    // The day text looks like "05 Mar", so the cuts at 0 and 3 give "05" and "Mar". The clock is
    // read while planning, so this time can be earlier than the stamp of the line that carries it.
    const std::string& day = clock_.DayText();
    std::string text = "Thu, " + day.substr(0, 2) + " " + day.substr(3);
    text += " 2026 ";
    clock_.AppendTime(text);
    return text + " +0000";
  }

  std::string PacketName() {
    std::string name;
    AppendHex(name, random_.Next(), 8);
    // The second draw happens only when the first misses, which leaves 20 percent for each of the
    // other two endings.
    name += random_.Percent(60) ? ".pkt" : (random_.Percent(50) ? ".su0" : ".we1");
    return name;
  }

  void Exchange(Running& session, const Peer& peer, bool outgoing, bool bad_password) {
    std::vector<Planned>& lines = session.lines;
    if (outgoing) {
      lines.push_back({'+', "call to " + peer.address});
      lines.push_back({' ', "trying " + peer.host + " [" + peer.ip + "]:24554..."});
      lines.push_back({' ', "connected"});
      lines.push_back({'+', "outgoing session with " + peer.host + ":24554 [" + peer.ip + "]"});
    } else {
      lines.push_back({'+', "incoming session with " + peer.host + " [" + peer.ip + "]"});
    }
    // The handshake as binkd 1.1a logs it at level 4 (as its real logs in
    // the end-to-end test show).
    if (outgoing) {
      lines.push_back({'-', "OPT CRAM-MD5-" + Hex32() + Hex32()});
      lines.push_back({'+', "Remote requests MD mode"});
    }
    lines.push_back({'-', "SYS " + peer.name});
    lines.push_back({'-', "ZYZ " + peer.sysop});
    lines.push_back({'-', "LOC " + peer.location});
    lines.push_back({'-', "NDL 115200,TCP,BINKP"});
    lines.push_back({'-', "TIME " + TimeText()});
    lines.push_back({'-', "VER binkd/1.1a-115/Linux binkp/1.1"});
    lines.push_back({'+', "addr: " + peer.address});
    lines.push_back({'-', outgoing ? "OPT EXTCMD CRYPT GZ" : "OPT NDA EXTCMD CRYPT GZ"});
    if (!outgoing) lines.push_back({'+', "Remote supports asymmetric ND mode"});
    lines.push_back({'+', "Remote supports EXTCMD mode"});
    lines.push_back({'+', "Remote requests CRYPT mode"});
    lines.push_back({'+', "Remote supports GZ mode"});
    // Opens a bracket that both forms of the closing line must shut, which is why they end in two.
    const std::string end = std::string(outgoing ? "done (to " : "done (from ") + peer.address;
    if (bad_password) {
      lines.push_back({'?', "`CRAM-MD5-0123456789abcdef0123456789abcdef': incorrect password"});
      lines.push_back({'+', end + ", failed, S/R: 0/0 (0/0 bytes))"});
      return;
    }
    lines.push_back({'+', "pwd protected session (MD5)"});
    lines.push_back({'-', "session in CRYPT mode"});
    std::uint64_t sent_files = 0;
    std::uint64_t sent_bytes = 0;
    std::uint64_t received_files = 0;
    std::uint64_t received_bytes = 0;
    for (std::uint64_t n = random_.Between(0, 3); n > 0; --n) {
      const std::string name = PacketName();
      const std::uint64_t size =
          random_.Percent(75) ? random_.Between(300, 40000) : random_.Between(40000, 900000);
      std::string figures = " (";
      AppendNumber(figures, size);
      lines.push_back({'+', "sending /var/spool/ftn/outb/" + name + " as " + name + figures + ")"});
      // The rate is half the size, as if each file took two seconds: 301 bytes show 150.00 CPS. It
      // has no tie to the clock.
      lines.push_back({'+', "sent: /var/spool/ftn/outb/" + name + figures + ", " +
                                std::to_string(size / 2) + ".00 CPS, " + peer.address + ")"});
      ++sent_files;
      sent_bytes += size;
    }
    for (std::uint64_t n = random_.Between(0, 3); n > 0; --n) {
      const std::string name = PacketName();
      const std::uint64_t size =
          random_.Percent(75) ? random_.Between(300, 40000) : random_.Between(40000, 900000);
      std::string figures;
      AppendNumber(figures, size);
      lines.push_back({'-', "receiving " + name + " (" + figures + " byte(s), off 0)"});
      lines.push_back({'+', name + " -> /var/spool/ftn/inb/" + name});
      lines.push_back({'+', "rcvd: " + name + " (" + figures + ", " + std::to_string(size / 2) +
                                ".00 CPS, " + peer.address + ")"});
      ++received_files;
      received_bytes += size;
    }
    // A reset is placed after the last file, so the totals below still count every planned file in
    // full.
    const bool failed = random_.Percent(4);
    if (failed) lines.push_back({'?', "recv: Connection reset by peer"});
    std::string done = end + (failed ? ", failed, S/R: " : ", OK, S/R: ");
    AppendNumber(done, sent_files);
    done.push_back('/');
    AppendNumber(done, received_files);
    done += " (";
    AppendNumber(done, sent_bytes);
    done.push_back('/');
    AppendNumber(done, received_bytes);
    done += " bytes))";
    lines.push_back({'+', done});
  }

  LogFile file_;
  // Must stay declared before peers_: members are initialised in declaration order, and MakePeers
  // draws from this generator.
  Random random_;
  std::vector<Peer> peers_;
  std::vector<Running> running_;
  LogClock clock_{8 * 3600};
  std::uint64_t pid_ = 1200;
  std::uint64_t server_ = 0;
  std::string line_;
};

}  // namespace

// The stream is neither flushed nor closed here, so an error in data still buffered can surface
// only when the caller closes it.
bool WriteBinkdLog(std::FILE* file, std::uint64_t target_bytes, std::uint64_t seed) {
  return BinkdLog(file, seed).Write(target_bytes);
}

}  // namespace corvane::bench
