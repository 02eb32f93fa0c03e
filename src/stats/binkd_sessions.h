#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "stats/binkd_line.h"
#include "stats/session_record.h"

namespace corvane {

// What a binkd done line says: "done (to 2:5020/1@fidonet, OK, S/R: 1/2
// (3000/4567 bytes))", "from" for a session that called us, "?" as the
// address of a remote that never said who it is.
struct DoneLine {
  std::string_view direction;  // "Out" for "to", "In " otherwise
  std::string_view address;    // as written, "@domain" and all
  std::string_view status;     // "OK" or "failed"
  std::int32_t sent = MissingNumber;
  std::int32_t received = MissingNumber;
};

// The done line's parts; nullopt for a message of another form.
std::optional<DoneLine> ReadDoneLine(std::string_view message);

// binkd's sessions in the making, by process id: lines of several sessions
// interleave, told apart only by the process. A session opens with its
// "incoming session with" or "outgoing session with" line and is handed to
// the sink at its done line; one whose done line never comes (its process
// was killed) gives no row. The table holds at most kMaxOpen sessions; the
// one opened longest ago is dropped for a new one past that, so memory
// stays flat on any log.
class BinkdSessions {
 public:
  static constexpr std::size_t kMaxOpen = 1000;
  // An address is kept by its first bytes at most.
  static constexpr std::size_t kMaxAddressLength = 64;

  explicit BinkdSessions(SessionSink& sink) : sink_(sink) {}

  // A line in binkd's form: the opening, addr:, done and "connection to
  // ... failed" lines are acted on, by one test of the message's first
  // four bytes; every other line is passed over.
  void LineRead(const binkd_line::Parts& line);

  // What each kind does, whichever path read the line (LineRead, or the
  // plain treatment it is tested against). A new opening under a process
  // that still has an open session replaces it.
  void Open(const binkd_line::Parts& line, std::string_view direction);
  void TakeAddress(std::uint32_t pid, std::string_view address);
  void Close(const binkd_line::Parts& line, const DoneLine& done);
  void CallFailed(const binkd_line::Parts& line, std::string_view address);

  std::size_t OpenCount() const { return open_.size(); }

 private:
  struct OpenSession {
    std::uint64_t serial = 0;
    std::string_view direction;
    std::string start_time;
    std::int32_t start_clock = 0;
    std::string first_address;
  };

  void DropOldest();

  SessionSink& sink_;
  std::unordered_map<std::uint32_t, OpenSession> open_;
  // Process ids in the order their sessions opened, with the serial each
  // had; an entry whose session has since closed or been replaced is
  // passed over, and the list is swept when such entries pile up.
  std::deque<std::pair<std::uint64_t, std::uint32_t>> opened_;
  std::uint64_t next_serial_ = 0;
  SessionRecord record_;
  UnconnectedCall call_;
};

}  // namespace corvane
