#pragma once

#include "io/text_file.h"
#include "stats/session_record.h"

namespace corvane {

// Reads the log on the channel to its end, one line at a time, and hands
// every session to the sink as its closing line is read. Writes the
// "Scanning logfile." console line. Does not close the log.
void ScanLog(Channel log, SessionSink& sink);

}  // namespace corvane
