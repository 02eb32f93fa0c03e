/*
 * Runs real binkd processes for tests and follows them through their exit status and their log. A
 * node first gets its directories, then a configuration, whose path is handed to the server or
 * client start; files queued before a session go out through the outbound that the configuration
 * names. Both kinds of process are forked by Start into their own group, and their ids stay in
 * server_ and client_ until they are waited for, with -1 meaning none. Waits poll up to a
 * deadline, and the destructor kills what is still running.
 */
#include "support/binkd_node.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "support/temp_dir.h"

namespace corvane::testing {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kPollInterval{20};

// The child's exit status once it has exited, waiting at most until the
// deadline; then its whole group is killed and -1 returned.
int WaitBounded(pid_t child, Clock::time_point deadline) {
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child still runs. It is asked before the clock is,
  // so a child that has just exited at the deadline still gives its own status.
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      ::kill(-child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  // A child ended by a signal also gives -1, so -1 does not tell a timeout from a crash.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The outbound name binkd looks for: net and node in hex, as binkd's
// outbound of the default zone holds them ("2:5020/2@fidonet" gives
// 139c0002.flo).
std::string FloName(std::string_view address) {
  unsigned zone = 0;
  unsigned net = 0;
  unsigned node = 0;
  const std::string text(address);
  // Scanning stops after the third number, so "@fidonet" is ignored. The zone has to be there for
  // the count of 3 but does not go into the name.
  if (std::sscanf(text.c_str(), "%u:%u/%u", &zone, &net, &node) != 3) {
    throw std::invalid_argument("not a FidoNet address: " + text);
  }
  // Even two full 32-bit numbers take only 8 digits each, so 16 + 4 + the closing NUL fit in 32
  // bytes.
  char name[32];
  std::snprintf(name, sizeof name, "%04x%04x.flo", net, node);
  return name;
}

}  // namespace

bool BinkdInstalled() { return ::access(std::string(kBinkdProgram).c_str(), X_OK) == 0; }

int FreeLocalPort() {
  for (;;) {
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    if (sock < 0) throw std::runtime_error("socket failed");
    // The port stays 0, which lets the system choose one; getsockname then reads the choice back.
    // The socket is closed before the number is returned, leaving the port for the node to bind. A
    // port of 20000 or less is dropped and another asked for.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(sock);
    if (!bound) throw std::runtime_error("cannot bind a local port");
    const int port = ntohs(address.sin_port);
    if (port > 20000) return port;
  }
}

void ConnectAndHangUp(int port) {
  const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  if (sock < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  // The kernel completes the connection from the listen queue, so this can succeed before the
  // server has accepted it. The server then meets a caller that sends nothing.
  const bool connected =
      ::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(sock);
  if (!connected) throw std::runtime_error("cannot connect to port " + std::to_string(port));
}

std::size_t CountOf(std::string_view bytes, std::string_view text) {
  std::size_t count = 0;
  // The search goes on one byte after each hit, so overlapping hits count: "aa" stands twice in
  // "aaa". An empty text counts once more than there are bytes.
  for (std::size_t at = bytes.find(text); at != bytes.npos; at = bytes.find(text, at + 1)) ++count;
  return count;
}

BinkdNode::BinkdNode(std::string directory, std::string address, int port)
    : directory_(std::move(directory)), address_(std::move(address)), port_(port) {
  // The empty entry stands for the node's directory itself. Directories that already exist are
  // accepted.
  for (const char* folder : {"", "/inbound", "/insecure", "/temp", "/outbound", "/files"}) {
    std::filesystem::create_directories(directory_ + folder);
  }
}

BinkdNode::~BinkdNode() {
  // Still set when StartCall was not followed by FinishCall. Without the test, -1 would be negated
  // to 1 and the signal would go to process 1.
  if (client_ > 0) {
    ::kill(-client_, SIGKILL);
    ::waitpid(client_, nullptr, 0);
  }
  StopServer();
}

std::string BinkdNode::Log() const {
  // There is no log until binkd first writes one; an empty text lets WaitForLog poll from the very
  // start.
  return std::filesystem::exists(LogPath()) ? ReadBytes(LogPath()) : std::string();
}

std::string BinkdNode::Configure(const std::vector<BinkdPeer>& peers,
                                 const std::vector<std::string>& extra_lines,
                                 std::string_view name) const {
  // The paths must agree with the rest of the class: LogPath is what Log reads, and /outbound is
  // where QueueFile writes. The 2 after the outbound makes zone 2 the default, so a zone 2 peer's
  // .flo file belongs directly in that directory.
  std::string config = "log " + LogPath() +
                       "\n"
                       "loglevel 4\n"
                       "conlog 0\n"
                       "domain fidonet " +
                       directory_ +
                       "/outbound 2\n"
                       "address " +
                       address_ +
                       "\n"
                       "sysname \"Node " +
                       address_ +
                       "\"\n"
                       "sysop \"Corvane test\"\n"
                       "location \"127.0.0.1\"\n"
                       "nodeinfo 115200,TCP,BINKP\n"
                       "listen 127.0.0.1:" +
                       std::to_string(port_) +
                       "\n"
                       "inbound " +
                       directory_ +
                       "/inbound\n"
                       "inbound-nonsecure " +
                       directory_ +
                       "/insecure\n"
                       "temp-inbound " +
                       directory_ +
                       "/temp\n"
                       "pid-file " +
                       directory_ + "/binkd.pid\n";
  for (const BinkdPeer& peer : peers) {
    config += "node " + peer.address + " 127.0.0.1:" + std::to_string(peer.port) + " " +
              peer.password + "\n";
  }
  for (const std::string& line : extra_lines) config += line + "\n";
  // Another name lets one node keep several configurations side by side.
  std::string path = directory_ + "/" + std::string(name);
  WriteBytes(path, config);
  return path;
}

void BinkdNode::QueueFile(std::string_view peer_address, std::string_view name,
                          std::size_t size) const {
  const std::string path = directory_ + "/files/" + std::string(name);
  std::string bytes(size, '\0');
  // The letters run a, h, o, v, c and so on. As 7 and 26 share no factor, all 26 letters come
  // before the pattern repeats. Files of equal size have equal bytes.
  for (std::size_t at = 0; at < size; ++at) bytes[at] = static_cast<char>('a' + at * 7 % 26);
  WriteBytes(path, bytes);
  const std::string flo = directory_ + "/outbound/" + FloName(peer_address);
  // Files queued earlier for this peer stay listed, and the new path goes on a line after them.
  const std::string listed =
      std::filesystem::exists(flo) ? ReadBytes(flo) + path + "\n" : path + "\n";
  WriteBytes(flo, listed);
}

pid_t BinkdNode::Start(const std::vector<std::string>& arguments) const {
  const std::string output = directory_ + "/binkd.out";
  // Parent and child both call setpgid, so the group exists by the time the id is returned,
  // whichever runs first. A later kill of -child therefore reaches it.
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // A group of its own, so that the sessions it forks are stopped with it.
    ::setpgid(0, 0);
    const int null = ::open("/dev/null", O_RDONLY);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // The child leaves by _exit, so it neither runs the test program's exit handlers nor flushes
    // its copied buffers. 120 means the setup failed, 121 that execv did.
    if (null < 0 || out < 0 || ::chdir(directory_.c_str()) != 0) ::_exit(120);
    ::dup2(null, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    // Keeps the test's own open files and sockets out of binkd. The originals of null and out go
    // too, as 0 to 2 now hold copies.
    for (int descriptor = 3; descriptor < 1024; ++descriptor) ::close(descriptor);
    std::vector<std::string> words = {std::string(kBinkdProgram)};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must be complete before this loop; growing
    // it later could move them.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(121);
  }
  ::setpgid(child, child);
  return child;
}

void BinkdNode::StartServer(const std::string& config) {
  // Stored before the wait, so that the destructor still stops the server if the wait fails and
  // this throws.
  server_ = Start({"-s", config});
  if (!WaitForLog("servmgr listen on 127.0.0.1:" + std::to_string(port_))) {
    throw std::runtime_error("binkd does not listen; its log:\n" + Log());
  }
}

int BinkdNode::CallOut(const std::string& config, std::string_view poll) {
  std::vector<std::string> arguments = {"-p"};
  if (!poll.empty()) arguments.insert(arguments.end(), {"-P", std::string(poll)});
  arguments.push_back(config);
  client_ = Start(arguments);
  return FinishCall();
}

void BinkdNode::StartCall(const std::string& config) { client_ = Start({"-p", config}); }

int BinkdNode::FinishCall() {
  const int status = WaitBounded(client_, Clock::now() + kPatience);
  // The id has been reaped and may be reused, so the destructor must not signal it.
  client_ = -1;
  return status;
}

void BinkdNode::StopServer() {
  // Makes a second call harmless, such as the destructor's after a test has stopped the server
  // itself.
  if (server_ <= 0) return;
  ::kill(-server_, SIGTERM);
  // If SIGTERM is not enough within kPatience, this kills the group itself.
  WaitBounded(server_, Clock::now() + kPatience);
  // A session it forked that is still on its way out goes with it.
  ::kill(-server_, SIGKILL);
  server_ = -1;
}

bool BinkdNode::WaitForLog(std::string_view text, std::size_t times) const {
  const Clock::time_point deadline = Clock::now() + kPatience;
  // The log is counted from its beginning at each poll, so text from earlier sessions counts as
  // well. To wait for a second session's line, pass times as 2.
  while (CountOf(Log(), text) < times) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}

}  // namespace corvane::testing
