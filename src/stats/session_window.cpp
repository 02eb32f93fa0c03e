#include "stats/session_window.h"

#include <optional>

namespace corvane {

bool SessionWindow::InWindow(std::string_view day) {
  const std::optional<DayDate> date = dating_.DateOf(day);
  return date && window_.Contains(*date);
}

void SessionWindow::SessionEnded(const SessionRecord& record) {
  if (!InWindow(record.Day)) return;
  ++kept_;
  next_.SessionEnded(record);
}

// The totals behind the window count only the window's calls too.
void SessionWindow::CallNotConnected(const UnconnectedCall& call) {
  if (InWindow(call.Day)) next_.CallNotConnected(call);
}

}  // namespace corvane
