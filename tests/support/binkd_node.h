#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::testing {

// Where Debian installs the binkd mailer.
inline constexpr std::string_view kBinkdProgram = "/usr/sbin/binkd";
bool BinkdInstalled();

// A free TCP port on 127.0.0.1 above 20000, as the system hands one out.
int FreeLocalPort();

// A peer in a node's configuration: its address, where it listens and the
// password this node uses with it.
struct BinkdPeer {
  std::string address;  // 2:5020/2@fidonet
  int port = 0;
  std::string password;
};

// One real binkd node, its configuration, inbound, outbound and log in its
// own directory. Every process it starts runs in a process group of its
// own, bounded in time, and is stopped by its id.
class BinkdNode {
 public:
  // How long any one wait may take on a busy machine before the test gives
  // up; nothing is expected to take nearly as long.
  static constexpr std::chrono::seconds kPatience{120};

  BinkdNode(std::string directory, std::string address, int port);
  ~BinkdNode();
  BinkdNode(const BinkdNode&) = delete;
  BinkdNode& operator=(const BinkdNode&) = delete;

  const std::string& Directory() const { return directory_; }
  std::string LogPath() const { return directory_ + "/binkd.log"; }
  std::string Log() const;
  int Port() const { return port_; }

  // Writes the configuration with these peers and extra lines; the
  // configuration file's path.
  std::string Configure(const std::vector<BinkdPeer>& peers,
                        const std::vector<std::string>& extra_lines = {},
                        std::string_view name = "binkd.cfg") const;

  // A file of this many bytes in the node's directory, listed in the
  // outbound for the peer so that it goes out in the next session with it.
  void QueueFile(std::string_view peer_address, std::string_view name, std::size_t size) const;

  // Starts the server (binkd -s) and waits until it listens.
  void StartServer(const std::string& config);
  // Runs the client once (binkd -p, plus -P node when given) and waits for
  // it to quit; its exit status, or -1 when it had to be stopped.
  int CallOut(const std::string& config, std::string_view poll = "");
  // Starts the client without waiting; FinishCall waits for it.
  void StartCall(const std::string& config);
  int FinishCall();
  // Stops the server: SIGTERM to its group, SIGKILL if it does not go.
  void StopServer();

  // Waits until the log holds the text, at most kPatience; false if not.
  bool WaitForLog(std::string_view text, std::size_t times = 1) const;

 private:
  pid_t Start(const std::vector<std::string>& arguments) const;

  std::string directory_;
  std::string address_;
  int port_;
  pid_t server_ = -1;
  pid_t client_ = -1;
};

// Opens a TCP connection to the port on 127.0.0.1 and closes it at once.
void ConnectAndHangUp(int port);

// How often the text stands in the bytes.
std::size_t CountOf(std::string_view bytes, std::string_view text);

}  // namespace corvane::testing
