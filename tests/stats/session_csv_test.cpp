/*
 * Checks the CSV form of sessions: AppendCsvField on single fields first, then a SessionCsv that
 * takes records as a sink and writes them through a channel to a real file. The file is compared
 * byte for byte, with its header and CRLF line ends. Most records are copies of an earlier one
 * with some fields changed, so a new value in the first also reaches the fourth and fifth.
 */
#include "stats/session_csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/text_file.h"
#include "support/temp_dir.h"

namespace corvane {
namespace {

TEST(AppendCsvField, QuotedOnlyWhereNeededAndInUtf8) {
  struct Case {
    std::string text;
    std::string field;
  };
  // A comma, a quote, a line feed or a carriage return puts quotes around the field; a tab or a
  // blank at the end does not. A quote inside is doubled, so a lone quote becomes four: two around
  // it and two for itself. The byte 0x94 comes out as the two UTF-8 bytes C3 B6.
  const Case cases[] = {
      {"9:99/1", "9:99/1"},
      {"", ""},
      {"Tern Island ", "Tern Island "},  // blanks belong to the field
      {"Gull Rock, North", "\"Gull Rock, North\""},
      {"The \"Driftwood\"", "\"The \"\"Driftwood\"\"\""},
      {"\"", "\"\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\ronly", "\"cr\ronly\""},
      {"tab\there", "tab\there"},
      {"K\x94ln", "K\xC3\xB6ln"},
      {"\"K\x94ln\"", "\"\"\"K\xC3\xB6ln\"\"\""},
  };
  for (const Case& c : cases) {
    // The field is added behind text already in the line, which has to stay.
    std::string line = "x,";
    AppendCsvField(line, c.text);
    EXPECT_EQ(line, "x," + c.field) << c.text;
  }
}

TEST(SessionCsv, HeaderThenOneLinePerSession) {
  SessionRecord first;
  first.Direction = "In ";
  first.StartTime = "21:14";
  first.Speed = 14400;
  first.Received = 18432;
  first.Sent = 2048;
  first.Day = "05 Mar";
  first.EndTime = "21:17";
  first.Seconds = 187;
  first.System = "9:99/1";
  first.SystemText = "9:99/1@fidonet";
  // Before the log's first ring and connect lines, with nothing but the
  // closing line's own values.
  SessionRecord second;
  second.Day = "06 Mar";
  second.EndTime = "04:30";
  second.Seconds = -1;
  second.System = "Lighthouse Point, BBS";
  second.SystemText = second.System;
  // A day text of no date.
  SessionRecord third = second;
  third.Day = "5 Mar ";

  // A binkd session, and one that began before the log did.
  SessionRecord fourth = first;
  fourth.Direction = "Out";
  fourth.Status = "OK";
  SessionRecord fifth = fourth;
  fifth.StartTime = "";
  fifth.Seconds = MissingNumber;
  fifth.Status = "failed";

  testing::TempDir dir;
  const std::string path = dir.File("sessions.csv");
  const Channel channel = NextFreeChannel();
  OpenTextFile(path, channel, OpenMode::Writing);
  // The day texts carry no year, so this date settles it: 5 March 2027 would lie after 2 January
  // 2027, and "05 Mar" is written as 2026-03-05. "5 Mar " leaves the date column empty.
  SessionCsv csv(channel,
                 DayDate{std::chrono::year(2027), std::chrono::January, std::chrono::day(2)});
  csv.SessionEnded(first);
  csv.SessionEnded(second);
  csv.SessionEnded(third);
  csv.SessionEnded(fourth);
  csv.SessionEnded(fifth);
  CloseChannels({channel});

  EXPECT_EQ(testing::ReadBytes(path),
            "day,direction,start,end,system,received,sent,speed,seconds,date,address,status\r\n"
            "05 Mar,In,21:14,21:17,9:99/1,18432,2048,14400,187,2026-03-05,9:99/1,\r\n"
            "06 Mar,,,04:30,\"Lighthouse Point, BBS\",,,,-1,2026-03-06,,\r\n"
            "5 Mar ,,,04:30,\"Lighthouse Point, BBS\",,,,-1,,,\r\n"
            "05 Mar,Out,21:14,21:17,9:99/1,18432,2048,14400,187,2026-03-05,9:99/1,OK\r\n"
            "05 Mar,Out,,21:17,9:99/1,18432,2048,14400,,2026-03-05,9:99/1,failed\r\n");
}

}  // namespace
}  // namespace corvane
