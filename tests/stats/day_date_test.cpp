/*
 * Checks how a day without a year, such as "24 Dec", gets its full date from the date of the run,
 * and how dates are read and written. Dates go in and come out as ISO text through the Date and
 * Placed helpers, so the tables can be read as plain text. The last tests cover the window of days
 * before a run and DayDating, which must agree with PlaceDayText.
 */
#include "stats/day_date.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace corvane {
namespace {

DayDate Date(std::string_view iso) {
  const std::optional<DayDate> date = ParseIsoDate(iso);
  EXPECT_TRUE(date.has_value()) << iso;
  // A text that is no date fails the test above, and the default value lets the test run on
  // without reading an empty optional.
  return date.value_or(DayDate{});
}

std::string Placed(std::string_view day_text, std::string_view run_date) {
  const std::optional<DayDate> date = PlaceDayText(day_text, Date(run_date));
  // "none" stands for a text that has no date, so a single column of the table covers both
  // outcomes.
  return date ? IsoDateText(*date) : "none";
}

TEST(ParseIsoDate, OnlyRealDatesInTheirOneForm) {
  EXPECT_EQ(IsoDateText(Date("2026-12-24")), "2026-12-24");
  EXPECT_EQ(IsoDateText(Date("2024-02-29")), "2024-02-29");
  EXPECT_EQ(IsoDateText(Date("0001-01-01")), "0001-01-01");
  // Some have the right shape but name no real day, as 29 Feb 2026, since 2026 is no leap year.
  // Others name a day in another form: a missing zero, slashes, a blank behind, or a sign where a
  // digit belongs.
  for (const char* text :
       {"2026-02-29", "2026-13-01", "2026-00-10", "2026-04-31", "0000-01-01", "2026-1-01",
        "2026/12/24", "2026-12-24 ", "26-12-24", "", "2026-12-2x", "+026-12-24"}) {
    EXPECT_FALSE(ParseIsoDate(text).has_value()) << text;
  }
}

TEST(PlaceDayText, LatestDateNotLaterThanTheDayAfterTheRun) {
  struct Case {
    const char* day_text;
    const char* run_date;
    const char* date;
  };
  // The limit is the run's date plus one day. On 2026-12-24 the 25th is still taken in 2026, but
  // the 26th goes back to 2025. For 29 Feb the years are searched backwards: from the end of 2103
  // the answer is 2096, because 2100 is not a leap year.
  const Case cases[] = {
      {"23 Dec", "2026-12-24", "2026-12-23"},
      {"24 Dec", "2026-12-24", "2026-12-24"},
      {"25 Dec", "2026-12-24", "2026-12-25"},  // the day after the run still counts
      {"26 Dec", "2026-12-24", "2025-12-26"},
      // A log over the year's end, run on the first days of January.
      {"30 Dec", "2027-01-02", "2026-12-30"},
      {"31 Dec", "2027-01-02", "2026-12-31"},
      {"01 Jan", "2027-01-02", "2027-01-01"},
      {"03 Jan", "2027-01-02", "2027-01-03"},
      {"04 Jan", "2027-01-02", "2026-01-04"},
      {"01 Jan", "2026-12-31", "2027-01-01"},
      // The month's end.
      {"31 Mar", "2026-04-01", "2026-03-31"},
      {"01 Apr", "2026-04-01", "2026-04-01"},
      // 29 Feb only in leap years, back as far as it takes.
      {"29 Feb", "2026-03-01", "2024-02-29"},
      {"29 Feb", "2028-02-28", "2028-02-29"},
      {"29 Feb", "2103-12-31", "2096-02-29"},
      {"29 Feb", "2104-02-28", "2104-02-29"},
      // Letter case of the month does not count.
      {"05 MAR", "2026-03-09", "2026-03-05"},
      {"05 mar", "2026-03-09", "2026-03-05"},
      // Other forms have no date.
      {"31 Apr", "2026-05-01", "none"},
      {"00 Mar", "2026-05-01", "none"},
      {"32 Mar", "2026-05-01", "none"},
      {" 5 Mar", "2026-05-01", "none"},
      {"5 Mar ", "2026-05-01", "none"},
      {"05-Mar", "2026-05-01", "none"},
      {"05 Mrz", "2026-05-01", "none"},
      {"05 March", "2026-05-01", "none"},
      {"", "2026-05-01", "none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Placed(c.day_text, c.run_date), c.date) << c.day_text << " on " << c.run_date;
  }
}

TEST(WindowOfDays, TheDaysBeforeTheRunUpToYesterday) {
  const DayWindow one = WindowOfDays(Date("2027-01-01"), 1);
  EXPECT_EQ(IsoDateText(one.first), "2026-12-31");
  EXPECT_EQ(IsoDateText(one.last), "2026-12-31");
  // The day of the run is not part of the window. Seven days before 2 March 2026 are 23 to 28
  // February, which makes six, and 1 March; both ends belong to it.
  const DayWindow week = WindowOfDays(Date("2026-03-02"), 7);
  EXPECT_EQ(IsoDateText(week.first), "2026-02-23");
  EXPECT_EQ(IsoDateText(week.last), "2026-03-01");
  EXPECT_FALSE(week.Contains(Date("2026-02-22")));
  EXPECT_TRUE(week.Contains(Date("2026-02-23")));
  EXPECT_TRUE(week.Contains(Date("2026-03-01")));
  EXPECT_FALSE(week.Contains(Date("2026-03-02")));
  EXPECT_EQ(ReportDateText(week.first), "23 Feb 2026");
}

TEST(DayDating, EachTextPlacedAsOnItsOwn) {
  DayDating dating(Date("2027-01-02"));
  // One object takes all the texts in turn. They repeat, change and return, with and without a
  // date, so an answer wrongly carried over from the text before would show.
  for (const char* text : {"31 Dec", "31 Dec", "xx", "xx", "01 Jan", "31 Dec"}) {
    const std::optional<DayDate> date = dating.DateOf(text);
    EXPECT_EQ(date, PlaceDayText(text, Date("2027-01-02"))) << text;
  }
}

}  // namespace
}  // namespace corvane
