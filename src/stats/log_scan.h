#pragma once

#include <string_view>

#include "io/text_file.h"
#include "stats/session_record.h"

namespace corvane {

// Reads the log on the channel to its end, one line at a time, and hands
// every session to the sink as its closing line is read. Writes the
// "Scanning logfile." console line. Does not close the log.
void ScanLog(Channel log, SessionSink& sink);

// Assembles sessions from log lines; ScanLog feeds it every line of the log.
class SessionAssembler : public LineVisitor {
 public:
  explicit SessionAssembler(SessionSink& sink) : sink_(sink) {}

  // Most lines of a log are not "BINK" lines; they are passed over before
  // anything else is looked at.
  void LineRead(std::string_view line) override {
    if (line.size() >= kTagOffset + kTag.size() && line.substr(kTagOffset, kTag.size()) == kTag) {
      TreatBinkLine(line);
    }
  }

 private:
  // The tag stands in columns 19-22, compared byte for byte.
  static constexpr std::size_t kTagOffset = 18;
  static constexpr std::string_view kTag = "BINK";

  void TreatBinkLine(std::string_view line);
  void TreatPossibleTotalsLine(std::string_view message);
  void TreatPossibleClosingLine(std::string_view line, std::string_view message);
  void TreatTotalsLine(std::string_view message);
  void TreatClosingLine(std::string_view line, std::string_view message, std::size_t system_at);

  SessionSink& sink_;
  SessionRecord record_;
};

}  // namespace corvane
