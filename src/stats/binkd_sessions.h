#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stats/binkd_line.h"
#include "stats/session_record.h"
#include "text/word_places.h"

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

// The first four bytes of each kind of binkd message, as one number.
namespace binkd_words {
inline constexpr std::uint32_t kIncoming = FourByteWord("inco");
inline constexpr std::uint32_t kOutgoing = FourByteWord("outg");
inline constexpr std::uint32_t kAddress = FourByteWord("addr");
inline constexpr std::uint32_t kDone = FourByteWord("done");
inline constexpr std::uint32_t kConnection = FourByteWord("conn");

// So that a message's word is compared with the one kind it could be.
inline constexpr WordPlaces kPlaces = SpreadOverPlaces(
    std::array<std::uint32_t, 5>{kIncoming, kOutgoing, kAddress, kDone, kConnection});
}  // namespace binkd_words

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

  // False for a message no kind can begin, by its first four bytes, with
  // no branch: most of a binkd log's lines.
  static bool MayBeOfAKind(std::string_view message) {
    if (message.size() < 4) return false;
    std::uint32_t word;
    std::memcpy(&word, message.data(), sizeof word);
    return binkd_words::kPlaces.Holds(word);
  }

  // A line whose message begins at message_at (binkd_line::MessageOffset):
  // the opening, addr:, done and "connection to ... failed" lines in binkd's
  // form are acted on, found by one test of the message's first four
  // bytes; every other line is passed over.
  void LineRead(std::string_view line, std::size_t message_at);

  // What each kind does, whichever path read the line (LineRead, or the
  // plain treatment it is tested against). A new opening under a process
  // that still has an open session replaces it.
  void Open(const binkd_line::Parts& line, std::string_view direction);
  void TakeAddress(std::uint32_t pid, std::string_view address);
  void Close(const binkd_line::Parts& line, const DoneLine& done);
  void CallFailed(const binkd_line::Parts& line, std::string_view address);

  std::size_t OpenCount() const { return open_.size(); }

 private:
  // Kept in place, without a heap block of its own: a log holds few
  // sessions open at a time, so they are looked up one after another.
  struct OpenSession {
    std::uint64_t serial = 0;
    std::string_view direction;
    std::array<char, binkd_line::kTimeLength> start_time{};
    std::int32_t start_clock = 0;
    std::size_t address_length = 0;
    std::array<char, kMaxAddressLength> first_address{};
    std::string_view FirstAddress() const { return {first_address.data(), address_length}; }
  };

  // The open session's place in open_, or npos.
  std::size_t PlaceOf(std::uint32_t pid) const;
  void Remove(std::size_t place);

  SessionSink& sink_;
  // The process ids of open_'s sessions, at the same places, so that a
  // look-up reads one small array.
  std::vector<std::uint32_t> pids_;
  std::vector<OpenSession> open_;
  std::uint64_t next_serial_ = 0;
  SessionRecord record_;
  UnconnectedCall call_;
};

}  // namespace corvane
