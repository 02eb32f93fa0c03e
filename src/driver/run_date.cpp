/*
 * Settles the run's date, reading the system clock only when no date was given.
 */
#include "driver/run_date.h"

#include <ctime>

namespace corvane {

namespace {

DayDate LocalToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0: 124 and 1 give February 2024.
  return DayDate{std::chrono::year(local.tm_year + 1900),
                 std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                 std::chrono::day(static_cast<unsigned>(local.tm_mday))};
}

}  // namespace

DayDate RunDateOf(const std::optional<DayDate>& today) { return today ? *today : LocalToday(); }

}  // namespace corvane
