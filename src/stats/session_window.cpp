#include "stats/session_window.h"

#include <optional>

namespace corvane {

void SessionWindow::SessionEnded(const SessionRecord& record) {
  const std::optional<DayDate> date = dating_.DateOf(record.Day);
  if (!date || !window_.Contains(*date)) return;
  ++kept_;
  next_.SessionEnded(record);
}

}  // namespace corvane
