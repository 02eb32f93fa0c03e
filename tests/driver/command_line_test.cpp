/*
 * Checks how a command line is split into options and remaining words, and how dates are parsed.
 * Tables of cases are run through OptionsOf, which builds the argument array the parser expects,
 * and the fields of the result are compared row by row. Valid lines, usage errors and the date
 * parser by itself each have their own test.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace corvane {
namespace {

// Builds the date without checking it, so an expected value must already be a real day.
DayDate Date(int year, unsigned month, unsigned day) {
  return DayDate{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
}

// Puts a program name in front, as main would receive it. The pointers borrow from the caller's
// strings and no null pointer follows the last one, so the parser has to go by the count.
CommandOptions OptionsOf(const std::vector<std::string>& words) {
  std::vector<const char*> arguments = {"corvane"};
  for (const std::string& word : words) arguments.push_back(word.c_str());
  return CommandOptionsFrom(static_cast<int>(arguments.size()), arguments.data());
}

// Options may stand before, between or behind the other words, which keep their order and are
// joined with single spaces for the comparison. Of help and version the first one given wins: "-h
// --version" asks for Help, the reverse for Version.
TEST(CommandOptionsFrom, OptionsAreTakenOutBeforeTheConfigurationRule) {
  struct Case {
    std::vector<std::string> arguments;
    InfoRequest info;
    bool quiet;
    bool dry_run;
    std::optional<DayDate> today;
    std::string argument_text;
  };
  const Case cases[] = {
      {{}, InfoRequest::None, false, false, std::nullopt, ""},
      {{"-q", "-C", "night.cfg"}, InfoRequest::None, true, false, std::nullopt, "-C night.cfg"},
      {{"-C", "night.cfg", "--quiet", "-n"},
       InfoRequest::None,
       true,
       true,
       std::nullopt,
       "-C night.cfg"},
      {{"--dry-run", "/x", "-c", "a.cfg", "-C", "b.cfg"},
       InfoRequest::None,
       false,
       true,
       std::nullopt,
       "/x -c a.cfg -C b.cfg"},
      {{"--today", "2024-02-29", "-Cnight.cfg"},
       InfoRequest::None,
       false,
       false,
       Date(2024, 2, 29),
       "-Cnight.cfg"},
      {{"--today=2026-12-24"}, InfoRequest::None, false, false, Date(2026, 12, 24), ""},
      // The word behind a "-C" is its path, whatever it begins with.
      {{"-c", "-odd.cfg", "plain"},
       InfoRequest::None,
       false,
       false,
       std::nullopt,
       "-c -odd.cfg plain"},
      // An option stays one, even there.
      {{"-C", "-q"}, InfoRequest::None, true, false, std::nullopt, "-C"},
      {{"-C", "night.cfg", "--help"},
       InfoRequest::Help,
       false,
       false,
       std::nullopt,
       "-C night.cfg"},
      {{"-h", "--version"}, InfoRequest::Help, false, false, std::nullopt, ""},
      {{"--version", "-h"}, InfoRequest::Version, false, false, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    const CommandOptions options = OptionsOf(c.arguments);
    // The trace shows the expected text, not the arguments, so rows that leave no words share an
    // empty trace.
    SCOPED_TRACE(c.argument_text);
    EXPECT_EQ(options.info, c.info);
    EXPECT_EQ(options.quiet, c.quiet);
    EXPECT_EQ(options.dry_run, c.dry_run);
    EXPECT_EQ(options.today, c.today);
    EXPECT_FALSE(options.usage_failure);
    EXPECT_EQ(ArgumentText(options.words), c.argument_text);
  }
}

// Only the first bad word is kept: "-C a.cfg -x -y" reports "-x". Short options cannot be bundled,
// so "-qn" is unknown. A bad date is reported as the option, a space and the value, which is why
// "--today=" gives "--today " with a trailing space.
TEST(CommandOptionsFrom, TheFirstWordThatIsNoOptionIsTheUsageError) {
  struct Case {
    std::vector<std::string> arguments;
    UsageProblem problem;
    std::string word;
  };
  const Case cases[] = {
      {{"--hepl"}, UsageProblem::UnknownOption, "--hepl"},
      {{"-C", "a.cfg", "-x", "-y"}, UsageProblem::UnknownOption, "-x"},
      {{"-"}, UsageProblem::UnknownOption, "-"},
      {{"-qn"}, UsageProblem::UnknownOption, "-qn"},
      {{"--c"}, UsageProblem::UnknownOption, "--c"},
      {{"--today"}, UsageProblem::DateMissing, "--today"},
      {{"--today", "tomorrow"}, UsageProblem::BadDate, "--today tomorrow"},
      {{"--today="}, UsageProblem::BadDate, "--today "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const CommandOptions options = OptionsOf(c.arguments);
    // An ASSERT, because the next lines dereference the optional; a failure ends the test and
    // skips the remaining rows.
    ASSERT_TRUE(options.usage_failure);
    EXPECT_EQ(options.usage_failure->problem, c.problem);
    EXPECT_EQ(options.usage_failure->word, c.word);
  }
  // Help still wins: it touches nothing either.
  EXPECT_EQ(OptionsOf({"-x", "--help"}).info, InfoRequest::Help);
}

// 2000 is divisible by 400 and has a February 29, while 1900 is not and has none. Year 0000 is
// refused although std::chrono counts year 0 as valid. The form is strict as well: a one-digit
// month, slashes, a trailing space or a plus sign yield no date.
TEST(ParseIsoDate, OnlyDaysOfTheCalendar) {
  struct Case {
    std::string text;
    std::optional<DayDate> date;
  };
  const Case cases[] = {
      {"2026-12-24", Date(2026, 12, 24)}, {"2024-02-29", Date(2024, 2, 29)},
      {"2000-02-29", Date(2000, 2, 29)},  {"1900-02-29", std::nullopt},
      {"2026-02-29", std::nullopt},       {"2026-04-31", std::nullopt},
      {"2026-13-01", std::nullopt},       {"2026-00-10", std::nullopt},
      {"2026-01-00", std::nullopt},       {"0000-01-01", std::nullopt},
      {"2026-1-01", std::nullopt},        {"2026/01/01", std::nullopt},
      {"2026-01-01 ", std::nullopt},      {"+026-01-01", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseIsoDate(c.text), c.date);
  }
}

}  // namespace
}  // namespace corvane
