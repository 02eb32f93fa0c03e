#pragma once

#include <optional>

#include "stats/day_date.h"

namespace corvane {

// The run's date: the one given by "--today", otherwise today in local time.
DayDate RunDateOf(const std::optional<DayDate>& today);

}  // namespace corvane
