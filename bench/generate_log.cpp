// corvane_loggen: writes a made-up Binkley log of a chosen size, for timing
// the scan on logs far larger than any real mailer keeps; with --binkd, a
// binkd log instead (see binkd_log.h).
//
//   corvane_loggen <bytes> <output-file> [--seed N] [--lf | --binkd]
//
// <bytes> may end in K, M or G (binary multiples). Writing stops once the
// event in progress (a mail session, a failed dial, a BBS caller) has pushed
// the file past the size, so the log never ends in the middle of a session.
// Lines end with CR LF; --lf writes LF alone, which the program must reject
// as one overlong line. The same seed always gives the same bytes: the
// generator and all formatting are our own, nothing from the C++ library's
// random distributions or locale.

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "binkd_log.h"
#include "log_pieces.h"

namespace corvane::bench {
namespace {

constexpr std::uint64_t kDefaultSeed = 0x436f7276616e6531ULL;
// Four binary megabytes (4194304 bytes), so that the many short lines reach the system in few
// large writes.
constexpr std::size_t kStreamBuffer = std::size_t{4} << 20;

struct Node {
  std::string address;  // 9:99/123
  std::string name;     // Tern Island BBS
  std::string sysop;
  std::string mailer;
  std::string system;  // what the closing line shows after "System: "
  // The ceiling for LineSpeed. It must be at least 2400, the slowest speed on offer there, or that
  // search would never end.
  std::uint64_t max_speed = 0;
};

constexpr std::array<std::string_view, 6> kMailers = {"BinkleyTerm 2.60", "BinkleyTerm 2.50",
                                                      "Opus 1.73a",       "FrontDoor 2.02",
                                                      "D'Bridge 1.58",    "TrapDoor 1.86"};
// 14400 stands twice on purpose of weight: it is drawn two times in seven, the others once.
constexpr std::array<std::uint64_t, 7> kMaxSpeeds = {2400, 9600, 14400, 14400, 16800, 28800, 33600};
constexpr std::array<std::string_view, 2> kDomains = {"fidonet", "kelpnet"};

// Makes 48 nodes in net 99 and 16 in net 98, without duplicate addresses: each of the first 48
// draws from its own three numbers, 1 to 3 for i = 0, 4 to 6 for i = 1, up to 142 to 144 for i =
// 47.
std::vector<Node> MakeNodes(Random& random) {
  std::vector<Node> nodes;
  for (std::uint64_t i = 0; i < 64; ++i) {
    Node node;
    node.address = i < 48 ? "9:99/" : "9:98/";
    AppendNumber(node.address, i < 48 ? 1 + i * 3 + random.Between(0, 2) : 100 + i);
    AppendSystemName(node.name, random);
    AppendPersonName(node.sysop, random);
    node.mailer = random.Pick(kMailers);
    node.max_speed = random.Pick(kMaxSpeeds);
    // Gives the closing line's system text three shapes; the default takes both 2 and 3, so
    // name@address is used for about half the nodes.
    switch (random.Between(0, 3)) {
      case 0:
        node.system = node.address + "@" + std::string(random.Pick(kDomains));
        break;
      case 1:
        node.system = node.name + " @ " + node.address;
        break;
      default:
        node.system = node.name + "@" + node.address;
        break;
    }
    nodes.push_back(node);
  }
  return nodes;
}

// Owns the output file and the clock; every line goes through Line().
class LogWriter {
 public:
  LogWriter(std::FILE* file, bool lf_only) : file_(file), line_end_(lf_only ? "\n" : "\r\n") {
    line_.reserve(256);
  }

  void Advance(std::uint64_t seconds) { clock_.Advance(seconds); }
  std::uint64_t Elapsed() const { return clock_.Elapsed(); }

  // flag: '+', ' ', ':', '#' or '!'; tag: four characters.
  void Line(char flag, std::string_view tag, std::string_view message) {
    // The buffer is reused to save an allocation per line, so neither tag nor message may point
    // into it.
    line_.clear();
    line_.push_back(flag);
    line_.push_back(' ');
    clock_.AppendStamp(line_);
    line_.push_back(' ');
    line_.append(tag);
    line_.push_back(' ');
    line_.append(message);
    line_.append(line_end_);
    file_.Put(line_);
  }

  void BlankLine() { file_.Put(line_end_); }

  std::uint64_t BytesWritten() const { return file_.BytesWritten(); }
  bool Failed() const { return file_.Failed(); }

 private:
  LogFile file_;
  std::string_view line_end_;
  std::string line_;
  LogClock clock_{0};
};

// Composes the log as a chain of whole events, each of which moves the writer's clock itself and
// ends with the mailer waiting for a call again. It holds the writer by reference, so the writer
// must outlive it.
class LogGenerator {
 public:
  LogGenerator(LogWriter& writer, std::uint64_t seed)
      : out_(writer), random_(seed), nodes_(MakeNodes(random_)) {}

  // The size is tested only between events, so the last one is written out in full past the
  // target. Zero leaves the file empty, without even the opening banner.
  void Write(std::uint64_t target_bytes) {
    if (target_bytes == 0) return;
    out_.Advance(random_.Between(5, 120));
    StartMailer();
    while (out_.BytesWritten() < target_bytes && !out_.Failed()) NextEvent();
  }

 private:
  const Node& SomeNode() {
    // A few hubs carry most of the traffic, as on a real node list.
    if (random_.Percent(60)) return nodes_[static_cast<std::size_t>(random_.Between(0, 5))];
    return nodes_[static_cast<std::size_t>(random_.Between(0, nodes_.size() - 1))];
  }

  void Bink(char flag, std::string_view message) { out_.Line(flag, "BINK", message); }

  // Used for the first start and whenever the mailer comes back after an exit, so a blank line and
  // a banner mark each start in the log.
  void StartMailer() {
    out_.BlankLine();
    Bink('+', "begin, BinkleyTerm 2.60");
    Bink(':', "Driftwood Cove BBS, 9:99/63, 28800 baud max");
    out_.Advance(1);
    WaitForCall();
  }

  void WaitForCall() {
    out_.Advance(random_.Between(1, 3));
    Bink(' ', "Waiting for call");
  }

  void NextEvent() {
    // Quiet stretch between events: mostly minutes, sometimes hours.
    out_.Advance(random_.Percent(85) ? random_.Between(30, 2400) : random_.Between(2400, 14400));
    // Splits 100 rolls into 42 incoming sessions, 36 outgoing ones, 10 failed dials, 8 BBS callers
    // and 4 restarts.
    const std::uint64_t roll = random_.Between(0, 99);
    if (roll < 42) {
      MailSession(false);
    } else if (roll < 78) {
      MailSession(true);
    } else if (roll < 88) {
      FailedDial();
    } else if (roll < 96) {
      BbsCaller();
    } else {
      Restart();
    }
  }

  std::string ConnectMessage(std::uint64_t speed) {
    std::string message;
    // Values 3 to 5 share the default, so half the messages take its form: 28800 gives "Connect
    // 28800/ARQ/V42BIS" and 2400 gives "Connect 2400/ARQ".
    switch (random_.Between(0, 5)) {
      case 0:
        message = "CONNECT ";
        AppendNumber(message, speed);
        break;
      case 1:
        message = "Connect ";
        AppendNumber(message, speed);
        message += "/REL";
        break;
      case 2:
        message = "Connect ";
        AppendNumber(message, speed);
        break;
      default:
        message = "Connect ";
        AppendNumber(message, speed);
        message += speed > 9600 ? "/ARQ/V42BIS" : "/ARQ";
        break;
    }
    return message;
  }

  std::uint64_t LineSpeed(const Node& node) {
    static constexpr std::array<std::uint64_t, 7> kSpeeds = {2400,  9600,  12000, 14400,
                                                             16800, 28800, 33600};
    // Draws again until the speed suits the node, which keeps the permitted speeds equally likely:
    // a maximum of 9600 leaves 2400 and 9600 at even odds. The loop ends because 2400 is in the
    // list and no node's maximum is lower.
    std::uint64_t speed = random_.Pick(kSpeeds);
    while (speed > node.max_speed) speed = random_.Pick(kSpeeds);
    return speed;
  }

  std::string PacketName() {
    std::string name;
    AppendHex(name, random_.Next(), 8);
    name += random_.Percent(70) ? ".PKT" : (random_.Percent(50) ? ".MO1" : ".TU3");
    return name;
  }

  // One file each way through the ZMODEM layer; returns the bytes moved.
  std::uint64_t Transfer(bool sending, std::uint64_t cps) {
    // Three in four files are small, so a few large ones make up much of the volume.
    const std::uint64_t bytes =
        random_.Percent(75) ? random_.Between(300, 40000) : random_.Between(40000, 600000);
    const std::string name = PacketName();
    std::string message = sending ? "ZedZap/ZedZip Sending " : "ZedZap/ZedZip Receiving ";
    message += name;
    message += " (";
    AppendNumber(message, bytes);
    message += " bytes)";
    out_.Line(' ', "ZMOD", message);
    // Moves the clock by the time the file needs at this rate, so the stamps agree with the CPS
    // line: 20000 bytes at 1000 CPS take 21 seconds. The rate must not be zero; the lowest
    // MailSession passes is 168.
    out_.Advance(1 + bytes / cps);
    message = "CPS: ";
    AppendNumber(message, cps);
    message += " (";
    AppendNumber(message, bytes);
    message += " bytes) ";
    message += name;
    out_.Line('#', "ZMOD", message);
    return bytes;
  }

  // Writes filler lines between handshake and transfers. A packet named by "Sending" here is not a
  // transfer and does not enter the session's totals.
  void Chatter(const Node& node, std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) {
      std::string message;
      switch (random_.Between(0, 3)) {
        case 0:
          message = "CRC errors: ";
          AppendNumber(message, random_.Between(1, 9));
          Bink('!', message);
          break;
        case 1:
          message = "Sending ";
          message += PacketName();
          Bink(' ', message);
          break;
        case 2:
          message = "Mail for ";
          message += node.address;
          message += " waiting";
          Bink(':', message);
          break;
        default:
          message = "Password accepted for ";
          message += node.address;
          Bink(':', message);
          break;
      }
      out_.Advance(random_.Between(0, 2));
    }
  }

  void MailSession(bool outgoing) {
    const Node& node = SomeNode();
    const std::uint64_t speed = LineSpeed(node);
    // Ten line bits per byte, then 70 to 98 percent of that, in whole numbers from left to right:
    // 14400 at 85 percent gives 1440 * 85 / 100 = 1224. Dividing the percentage by 100 first would
    // always give zero.
    const std::uint64_t cps = speed / 10 * random_.Between(70, 98) / 100;
    std::string message;
    if (outgoing) {
      message = "Dialing ";
      message += node.address;
      Bink('+', message);
      out_.Advance(random_.Between(12, 35));
    } else {
      Bink('+', "Ring");
      out_.Advance(random_.Between(1, 3));
      Bink(' ', "ATA");
      out_.Advance(random_.Between(10, 20));
    }
    Bink('+', ConnectMessage(speed));
    // Taken right after the connect line, so the seconds reported at the end leave out dialing and
    // ringing.
    const std::uint64_t connected_at = out_.Elapsed();
    out_.Advance(random_.Between(1, 3));
    if (outgoing) Bink(' ', "Remote site answered");
    out_.Advance(random_.Between(1, 4));
    if (random_.Percent(85)) {
      message = "Remote uses ";
      message += node.mailer;
      message += " (";
      message += node.address;
      message += ")";
      Bink(':', message);
    }
    message = "Sysop: ";
    message += node.sysop;
    Bink(':', message);
    if (random_.Percent(30)) out_.Line(' ', "SEAD", "SEAlink handshake skipped, ZedZap in use");
    Chatter(node, random_.Between(0, 2));

    std::uint64_t received_files = 0;
    std::uint64_t received_bytes = 0;
    std::uint64_t sent_files = 0;
    std::uint64_t sent_bytes = 0;
    for (std::uint64_t n = random_.Between(0, 3); n > 0; --n) {
      received_bytes += Transfer(false, cps);
      ++received_files;
    }
    // The caller sends at least one file, whereas an answered call may pass without any in either
    // direction.
    for (std::uint64_t n = random_.Between(outgoing ? 1 : 0, 2); n > 0; --n) {
      sent_bytes += Transfer(true, cps);
      ++sent_files;
    }
    out_.Line(' ', "XFER", "End of batch");
    out_.Advance(1);
    // About one session in eight lacks the totals line, so a reader of the log cannot count on it.
    if (random_.Percent(88)) {
      // The added second is the one the clock moves before the "Seconds:" line below, so both
      // lines rest on the same duration: 99 seconds elapsed here divide by 100, and 100 is then
      // printed.
      const std::uint64_t seconds_so_far = out_.Elapsed() - connected_at + 1;
      message = "Received: ";
      AppendNumber(message, received_files);
      message.push_back('/');
      AppendNumber(message, received_bytes);
      message += " Sent: ";
      AppendNumber(message, sent_files);
      message.push_back('/');
      AppendNumber(message, sent_bytes);
      message += " CPS: ";
      AppendNumber(message, (received_bytes + sent_bytes) / seconds_so_far);
      message += " Total: ";
      AppendNumber(message, received_bytes + sent_bytes);
      Bink('+', message);
    }
    out_.Advance(1);
    message = "Seconds: ";
    AppendNumber(message, out_.Elapsed() - connected_at);
    message += " System: ";
    message += node.system;
    Bink('+', message);
    if (random_.Percent(50)) Bink(' ', "End of session");
    // Only a session that received something can lead to tossing, and then the mailer starts
    // afresh with a new banner instead of just waiting.
    if (received_files > 0 && random_.Percent(15)) {
      Bink(' ', "Exiting with errorlevel 100");
      out_.Line(' ', "BBS ", "Tossing incoming mail");
      out_.Advance(random_.Between(20, 90));
      StartMailer();
    } else {
      WaitForCall();
    }
  }

  // No connect line is written, so neither totals nor seconds follow; the event ends at the
  // failure text.
  void FailedDial() {
    static constexpr std::array<std::string_view, 4> kFailures = {
        "Busy", "No Carrier", "Remote did not answer", "No Answer"};
    std::string message = "Dialing ";
    message += SomeNode().address;
    Bink('+', message);
    out_.Advance(random_.Between(15, 45));
    Bink('!', random_.Pick(kFailures));
    WaitForCall();
  }

  // Begins just like an incoming mail session, with "Ring" and "ATA", and can be told apart only
  // after the connect line. The mailer hands over to the BBS, so it has to start again afterwards.
  void BbsCaller() {
    const std::uint64_t speed = random_.Percent(50) ? 2400 : 14400;
    Bink('+', "Ring");
    out_.Advance(2);
    Bink(' ', "ATA");
    out_.Advance(random_.Between(10, 20));
    Bink('+', ConnectMessage(speed));
    out_.Advance(random_.Between(3, 8));
    std::string message = "Human caller, exiting to BBS at ";
    AppendNumber(message, speed);
    Bink(' ', message);
    message = "Caller ";
    AppendPersonName(message, random_);
    message += " logged on";
    out_.Line(' ', "BBS ", message);
    // One to six actions, each 20 to 400 seconds after the line before.
    for (std::uint64_t n = random_.Between(1, 6); n > 0; --n) {
      out_.Advance(random_.Between(20, 400));
      out_.Line(':', "BBS ",
                random_.Percent(50) ? "Read messages in NETMAIL" : "Downloaded a file");
    }
    out_.Advance(random_.Between(5, 60));
    out_.Line(' ', "BBS ", "Caller logged off");
    out_.Advance(random_.Between(5, 30));
    StartMailer();
  }

  void Restart() {
    Bink('+', "end, BinkleyTerm 2.60");
    out_.Advance(random_.Between(30, 600));
    StartMailer();
  }

  LogWriter& out_;
  // Must come before nodes_, whose initialiser already draws from it.
  Random random_;
  std::vector<Node> nodes_;
};

// Accepts plain decimal digits up to the end of the text; a sign, a space or an empty string is
// refused. On failure value may hold the digits read so far, so callers must look at the result
// first.
bool ParseNumber(const char* text, std::uint64_t& value) {
  value = 0;
  if (*text == '\0') return false;
  for (; *text >= '0' && *text <= '9'; ++text) {
    const auto digit = static_cast<std::uint64_t>(*text - '0');
    // Tests before multiplying, as an unsigned overflow would wrap unnoticed: 18446744073709551615
    // still passes, while a final 6 in place of the 5 is refused.
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return *text == '\0';
}

// Takes a copy because the suffix is cut off before parsing. "64K" becomes 64 << 10 = 65536, and a
// lone "K" leaves an empty string, which ParseNumber refuses.
bool ParseSize(std::string text, std::uint64_t& value) {
  unsigned shift = 0;
  if (!text.empty()) {
    switch (text.back()) {
      case 'k':
      case 'K':
        shift = 10;
        break;
      case 'm':
      case 'M':
        shift = 20;
        break;
      case 'g':
      case 'G':
        shift = 30;
        break;
      default:
        break;
    }
  }
  if (shift != 0) text.pop_back();
  if (!ParseNumber(text.c_str(), value)) return false;
  // Refuses a size whose high bits the shift would push out: with G the largest number allowed is
  // 17179869183.
  if (value > (UINT64_MAX >> shift)) return false;
  value <<= shift;
  return true;
}

int Usage() {
  // Bad arguments end with status 2, apart from the 1 used when the file cannot be opened or
  // written.
  std::fputs("usage: corvane_loggen <bytes>[K|M|G] <output-file> [--seed N] [--lf | --binkd]\n",
             stderr);
  return 2;
}

int Run(int argc, char** argv) {
  std::uint64_t target = 0;
  const char* path = nullptr;
  std::uint64_t seed = kDefaultSeed;
  bool lf_only = false;
  bool binkd = false;
  bool have_target = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--lf") {
      lf_only = true;
    } else if (arg == "--binkd") {
      binkd = true;
    } else if (arg == "--seed") {
      if (i + 1 >= argc || !ParseNumber(argv[i + 1], seed)) return Usage();
      // Steps over the seed's value, which would otherwise be taken for the size or the path.
      ++i;
    } else if (!have_target) {
      if (!ParseSize(argv[i], target)) return Usage();
      have_target = true;
    } else if (path == nullptr) {
      path = argv[i];
    } else {
      return Usage();
    }
  }
  // A path is accepted only after a size, so testing the path covers both.
  if (path == nullptr || (lf_only && binkd)) return Usage();

  // Opened only once the arguments have passed, since this empties an existing file. Binary mode
  // keeps line ends from being translated, so the bytes counted are the bytes stored.
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "corvane_loggen: %s: %s\n", path, std::strerror(errno));
    return 1;
  }
  // Declared before the writer so that it outlives every use by the stream.
  std::vector<char> stream_buffer(kStreamBuffer);
  // The buffer has to be set before anything is written to the stream.
  std::setvbuf(file, stream_buffer.data(), _IOFBF, stream_buffer.size());
  bool failed = false;
  if (binkd) {
    failed = !WriteBinkdLog(file, target, seed);
  } else {
    LogWriter writer(file, lf_only);
    LogGenerator generator(writer, seed);
    generator.Write(target);
    failed = writer.Failed();
  }
  // Closing flushes what is still buffered, so a full disk may show only here; the result counts
  // as much as that of any earlier write.
  if (std::fclose(file) != 0) failed = true;
  if (failed) {
    std::fprintf(stderr, "corvane_loggen: %s: write failed: %s\n", path, std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) { return corvane::bench::Run(argc, argv); }
