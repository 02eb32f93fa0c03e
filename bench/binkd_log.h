#pragma once

#include <cstdint>
#include <cstdio>

namespace corvane::bench {

// Writes a made-up binkd log of at least target_bytes to the file, in the
// form binkd 1.1a writes at log level 4 on Linux, its handshake lines as its
// real logs show them: lines ended by LF alone, the PID in brackets, up to
// four sessions at a time with their lines interleaved, calls that never
// connect and sessions that fail. It stops once no session is open, so
// every session has its done line. False when a write failed.
bool WriteBinkdLog(std::FILE* file, std::uint64_t target_bytes, std::uint64_t seed);

}  // namespace corvane::bench
