#pragma once

#include <vector>

#include "stats/session_record.h"

namespace corvane {

// Hands every session to several sinks in turn, in the order they were
// added: the report and the CSV beside it.
class SessionFanOut : public SessionSink {
 public:
  void Add(SessionSink& sink) { sinks_.push_back(&sink); }

  void SessionEnded(const SessionRecord& record) override {
    for (SessionSink* sink : sinks_) sink->SessionEnded(record);
  }
  void CallNotConnected(const UnconnectedCall& call) override {
    for (SessionSink* sink : sinks_) sink->CallNotConnected(call);
  }

 private:
  std::vector<SessionSink*> sinks_;
};

}  // namespace corvane
