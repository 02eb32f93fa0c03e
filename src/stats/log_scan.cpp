/*
 * Runs the log's lines through a SessionAssembler into the sink, between writing and ending a
 * console status line.
 */
#include "stats/log_scan.h"

#include "io/console.h"
#include "stats/session_assembler.h"
#include "text/text.h"

namespace corvane {

void ScanLog(Channel log, SessionSink& sink) {
  WriteText(kConsole, JoinText(kStatusMark, "Scanning logfile. "));
  SessionAssembler assembler(sink);
  ReadEveryLine(log, assembler);
  WriteLine(kConsole, "");
}

}  // namespace corvane
