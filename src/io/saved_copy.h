#pragma once

#include <string>

#include "io/descriptor.h"

namespace corvane {

// The bytes a report holds when it is opened, copied into an unlinked file
// in the report's own directory, so on its own file system and beside it
// whatever $TMPDIR holds; the copy vanishes with its descriptor. A header
// or footer that is the report is read from it, so the run never reads its
// own output and never holds the old report in memory, and a failed run
// puts it back. The report is the regular file open on the descriptor;
// its path is the system's path of it.
Descriptor SaveCopyOf(const Descriptor& report, const std::string& report_path);

// A descriptor of the saved copy that reads it from its first byte, for
// each of the header and the footer in turn.
Descriptor ReadingFromStart(const Descriptor& saved);

// Cuts the report to length 0 and writes the saved bytes back into it, so
// that it keeps its inode, mode, owner and links. The errno of a failure,
// else 0.
int PutBackCopy(const Descriptor& saved, int report);

}  // namespace corvane
