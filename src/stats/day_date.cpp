/*
 * Turns date texts into calendar dates and dates back into text. A day text without a year passes
 * through DigitsValue and MonthOf, then gets the latest year that fits the run's date; DayDating
 * remembers the last such answer. Texts of the wrong shape come back as nothing, while the writing
 * functions expect a valid date.
 */
#include "stats/day_date.h"

#include <array>
#include <cstdio>

#include "text/text.h"

namespace corvane {

namespace {

using std::chrono::day;
using std::chrono::days;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;

constexpr std::array<std::string_view, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// Indexed by month number less one. Each view covers a whole literal, so its data() ends in a null
// byte, as the %s in ReportDateText needs.
constexpr std::array<std::string_view, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The digits' value; nothing when any byte is not a digit.
std::optional<int> DigitsValue(std::string_view digits) {
  // There is no overflow guard: the callers pass two or four characters, so 9999 is the largest
  // result.
  int value = 0;
  for (const char byte : digits) {
    if (!IsDigit(byte)) return std::nullopt;
    value = value * 10 + (byte - '0');
  }
  return value;
}

// 1 to 12 for an English month abbreviation in any case.
std::optional<unsigned> MonthOf(std::string_view letters) {
  // Reads three letters without a length test; PlaceDayText has already made sure of six
  // characters.
  const std::string upper = {UpperLetter(letters[0]), UpperLetter(letters[1]),
                             UpperLetter(letters[2])};
  for (std::size_t index = 0; index < kMonths.size(); ++index) {
    if (kMonths[index] == upper) return static_cast<unsigned>(index + 1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<DayDate> ParseIsoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const std::optional<int> year_value = DigitsValue(text.substr(0, 4));
  const std::optional<int> month_value = DigitsValue(text.substr(5, 2));
  const std::optional<int> day_value = DigitsValue(text.substr(8, 2));
  // Year 0 needs its own test because chrono counts it as a valid year.
  if (!year_value || !month_value || !day_value || *year_value == 0) return std::nullopt;
  const DayDate date{year(*year_value), month(static_cast<unsigned>(*month_value)),
                     day(static_cast<unsigned>(*day_value))};
  if (!date.ok()) return std::nullopt;
  return date;
}

std::string IsoDateText(DayDate date) {
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text.data();
}

std::string ReportDateText(DayDate date) {
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "%02u %s %04d", static_cast<unsigned>(date.day()),
                kMonthNames[static_cast<unsigned>(date.month()) - 1].data(),
                static_cast<int>(date.year()));
  return text.data();
}

std::optional<DayDate> PlaceDayText(std::string_view day_text, DayDate run_date) {
  if (day_text.size() != 6 || day_text[2] != ' ') return std::nullopt;
  const std::optional<int> day_value = DigitsValue(day_text.substr(0, 2));
  const std::optional<unsigned> month_value = MonthOf(day_text.substr(3, 3));
  if (!day_value || !month_value) return std::nullopt;
  const std::chrono::month_day month_day{month(*month_value),
                                         day(static_cast<unsigned>(*day_value))};
  // 29 Feb is a day and month of leap years only; 31 Apr of none.
  if (!month_day.ok()) return std::nullopt;

  // With a run on 2027-01-05 the limit is 2027-01-06: "23 Dec" is tried as 2027-12-23, is too
  // late, and steps back to 2026-12-23.
  const DayDate latest{sys_days(run_date) + days(1)};
  DayDate date = latest.year() / month_day;
  // Eight years back at most: from a run in 2103 to 29 Feb 2096, as 2100 is
  // no leap year.
  while (!date.ok() || date > latest) date = (date.year() - std::chrono::years(1)) / month_day;
  return date;
}

// Counting in sys_days crosses month ends: seven days before 2026-03-02 are 2026-02-23 to
// 2026-03-01. For 0 the first day falls after the last, so the window holds no date.
DayWindow WindowOfDays(DayDate run_date, int days_before) {
  return {DayDate{sys_days(run_date) - days(days_before)}, DayDate{sys_days(run_date) - days(1)}};
}

std::optional<DayDate> DayDating::DateOf(std::string_view day_text) {
  if (!placed_any_ || day_text != last_text_) {
    last_text_ = day_text;
    // A text without a date is remembered too, so repeats of it are not parsed again.
    last_date_ = PlaceDayText(day_text, run_date_);
    placed_any_ = true;
  }
  return last_date_;
}

}  // namespace corvane
