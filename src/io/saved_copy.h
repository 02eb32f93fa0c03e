#pragma once

#include <optional>
#include <string_view>

#include "io/descriptor.h"

namespace corvane {

// The bytes a regular file holds now, copied into an unlinked temporary
// file (under $TMPDIR, else /tmp) that vanishes with its descriptor. A
// header or footer that is the report is read from this, so the run never
// reads its own output and never holds the old report in memory. None for
// a file that is not a regular one.
std::optional<Descriptor> SaveCopyOf(std::string_view path);

// A descriptor of the saved copy that reads it from its first byte, for
// each of the header and the footer in turn.
Descriptor ReadingFromStart(const Descriptor& saved);

}  // namespace corvane
