#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// A calendar date. The log's day texts carry no year; a run places them
// against its own date.
using DayDate = std::chrono::year_month_day;

// "YYYY-MM-DD", a real date of the years 1 to 9999; nothing for any other
// text.
std::optional<DayDate> ParseIsoDate(std::string_view text);

// "2026-12-23".
std::string IsoDateText(DayDate date);

// "23 Dec 2026", as the report writes a day with its year.
std::string ReportDateText(DayDate date);

// A day text "DD Mon" (two digits, a blank, an English month abbreviation
// in any case) is the latest date with that day and month that is not
// later than the day after the run's date: a log written up to the run
// holds only days before it, and the day after allows for a clock a few
// hours ahead. Any other text has no date. A log that spans more than a
// year cannot be dated this way.
std::optional<DayDate> PlaceDayText(std::string_view day_text, DayDate run_date);

// The n days before the run's date, up to and including the day before.
struct DayWindow {
  DayDate first;
  DayDate last;

  bool Contains(DayDate date) const { return first <= date && date <= last; }
};
DayWindow WindowOfDays(DayDate run_date, int days);

// Places day texts against one run's date. A log's sessions come day after
// day, so the last day text placed is kept and most sessions take no work.
class DayDating {
 public:
  explicit DayDating(DayDate run_date) : run_date_(run_date) {}

  std::optional<DayDate> DateOf(std::string_view day_text);

 private:
  DayDate run_date_;
  std::string last_text_;
  std::optional<DayDate> last_date_;
  bool placed_any_ = false;
};

}  // namespace corvane
