#pragma once

#include <string_view>

#include "stats/session_record.h"
#include "text/text_file.h"

namespace corvane {

// Reads the log on the channel to its end, one line at a time, and hands
// every session to the sink as its closing line is read. Writes the
// "Scanning logfile." console line. Does not close the log.
void ScanLog(Channel log, SessionSink& sink);

// Assembles sessions from log lines; ScanLog feeds it every line of the log.
class SessionAssembler {
 public:
  explicit SessionAssembler(SessionSink& sink) : sink_(sink) {}

  void TreatLine(std::string_view line);

 private:
  void TreatPossibleTotalsLine(std::string_view message);
  void TreatPossibleClosingLine(std::string_view line, std::string_view message);
  void TreatTotalsLine(std::string_view message);
  void TreatClosingLine(std::string_view line, std::string_view message, std::size_t system_at);

  SessionSink& sink_;
  SessionRecord record_;
};

}  // namespace corvane
