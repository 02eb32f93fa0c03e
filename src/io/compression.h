#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "text/runtime_error.h"

namespace corvane {

// The compressions logrotate can be told to leave a log in.
enum class Compression { None, Gzip, Bzip2, Xz, Lzma, Lzip, Zstd, Lz4 };

// What the first bytes of a file show, told by the bytes alone and never by
// a name; nullopt while they are too few to tell (a pipe may hand out one
// byte at a time).
std::optional<Compression> CompressionOf(std::string_view first_bytes);

// How many first bytes tell every compression apart.
inline constexpr std::size_t kLongestSignature = 13;

// Whether zero bytes may follow a stream: gzip -dc accepts them after a
// member, and xz's format defines them as stream padding.
bool AllowsZeroPadding(Compression compression);

// Why a stream of this compression failed: its data is damaged, or it
// ended before the stream did.
FailureReason DamagedDataOf(Compression compression);
FailureReason CutShortOf(Compression compression);

}  // namespace corvane
