/*
 * Checks how text and numbers are fitted into columns of fixed width. The first tests pin the
 * plain string-returning rules with literal results; the later ones hold the in-place Put
 * functions against those rules over many widths and values. The in-place forms write into a
 * buffer of the caller's, so the tests fill it with '#' beforehand to see which places were
 * written.
 */
#include "stats/columns.h"

#include <gtest/gtest.h>

#include <string>

#include "support/plain_columns.h"

namespace corvane {
namespace {

using testing::Int16OrMissing;
using testing::Int32OrMissing;
using testing::TwoDigits;

// The end of a text that is too long survives, so a figure loses its leading digits: "1000:00" in
// 6 places becomes "000:00". Width 0 gives an empty text.
TEST(AlignRight, PadsInFrontAndCutsFromTheStart) {
  EXPECT_EQ(AlignRight("18432", 9), "    18432");
  EXPECT_EQ(AlignRight("n/a", 9), "      n/a");
  EXPECT_EQ(AlignRight("1000:00", 6), "000:00");
  EXPECT_EQ(AlignRight("", 3), "   ");
  EXPECT_EQ(AlignRight("xyz", 0), "");
}

// Here the beginning survives instead, which suits names: 20 characters cut to 15 leave
// "Lighthouse Poin".
TEST(AlignLeft, PadsBehindAndCutsAtTheEnd) {
  EXPECT_EQ(AlignLeft("9:99/1", 15), "9:99/1         ");
  EXPECT_EQ(AlignLeft("Lighthouse Point BBS", 15), "Lighthouse Poin");
  EXPECT_EQ(AlignLeft("", 15), std::string(15, ' '));
}

// -1 is the mark for a missing figure, so it can never be shown as a number; its neighbours 0 and
// -2 can.
TEST(NumbersOrMissing, OnlyMinusOneIsMissing) {
  EXPECT_EQ(Int32OrMissing(-1, "n/a"), "n/a");
  EXPECT_EQ(Int32OrMissing(0, "n/a"), "0");
  EXPECT_EQ(Int32OrMissing(-2, "n/a"), "-2");
  EXPECT_EQ(Int32OrMissing(2147483647, "n/a"), "2147483647");
  // Written as a subtraction because 2147483648 does not fit a 32-bit int, so the lowest value
  // cannot be had by negating a literal of that type.
  EXPECT_EQ(Int32OrMissing(-2147483647 - 1, "n/a"), "-2147483648");
  EXPECT_EQ(Int32OrMissing(-1, ""), "");
  EXPECT_EQ(Int16OrMissing(-1, "no data"), "no data");
  EXPECT_EQ(Int16OrMissing(-32768, "n/a"), "-32768");
}

// A single digit gets a zero in front. The cut counts characters, not digits, so -5 keeps its sign
// while -15 loses it and shows as "15".
TEST(TwoDigits, KeepsTheLastTwoCharacters) {
  EXPECT_EQ(TwoDigits(0), "00");
  EXPECT_EQ(TwoDigits(7), "07");
  EXPECT_EQ(TwoDigits(59), "59");
  EXPECT_EQ(TwoDigits(-5), "-5");
  EXPECT_EQ(TwoDigits(123), "23");
  EXPECT_EQ(TwoDigits(-15), "15");
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// The in-place form must give exactly what the two rules give together.
TEST(PutFigureRight, AgreesWithAlignRightOfInt32OrMissing) {
  // The values lie on both sides of changes in digit count, such as 9 and 10 or 99999999 and
  // 100000000. Others have zeros inside, such as 10203 and 80000001, which would show a digit
  // group written without its leading zeros.
  const std::int32_t values[] = {
      0,          7,         -1,        -2,         9,           10,        99999999, 123456789,
      1234567890, -12345678, -99999999, 2147483647, -2147483647, INT32_MIN, 99,       100,
      909,        1000,      9999,      10000,      10203,       100000,    999999,   1000000,
      9090909,    10000000,  12345678,  100000000,  80000001};
  const std::string missing_texts[] = {"n/a", "", "not available", "-"};
  for (const std::int32_t value : values) {
    for (const std::string& missing : missing_texts) {
      // From no room at all to more than the longest text needs: "not available" takes 13 places
      // and INT32_MIN takes 11, so both cutting and padding occur.
      for (int width = 0; width <= 20; ++width) {
        // The buffer is exactly as wide as the column, and a '#' left in it marks a place that was
        // not written.
        std::string in_place(static_cast<std::size_t>(width), '#');
        PutFigureRight(in_place.data(), value, missing, static_cast<std::size_t>(width));
        EXPECT_EQ(in_place, AlignRight(Int32OrMissing(value, missing), width))
            << value << " '" << missing << "' " << width;
      }
    }
  }
}

TEST(PutText, CopiesEveryLengthExactly) {
  for (std::size_t size = 0; size <= 40; ++size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) text += static_cast<char>('a' + i % 26);
    // One '#' on each side of the text shows a write before its start or past its end. The
    // returned pointer must be the place just behind the text, where a next piece can go on.
    std::string out(size + 2, '#');
    EXPECT_EQ(PutText(out.data() + 1, text), out.data() + 1 + size);
    EXPECT_EQ(out, "#" + text + "#") << size;
  }
}

TEST(PutAlignedLeftAndRight, AgreeWithAlignLeftAndRight) {
  const std::string texts[] = {
      "", "a", "9:99/1", "Lighthouse Poin", "Lighthouse Point BBS", std::string(40, 'x')};
  for (const std::string& text : texts) {
    for (int width = 0; width <= 20; ++width) {
      // One place more than the column, so that a write past the width destroys the last '#'.
      std::string left(static_cast<std::size_t>(width) + 1, '#');
      std::string right = left;
      PutAlignedLeft(left.data(), text, static_cast<std::size_t>(width));
      PutAlignedRight(right.data(), text, static_cast<std::size_t>(width));
      EXPECT_EQ(left, AlignLeft(text, width) + "#") << text << " " << width;
      EXPECT_EQ(right, AlignRight(text, width) + "#") << text << " " << width;
    }
  }
}

TEST(PutTwoDigits, AgreesWithTwoDigitsForEverySixteenBitValue) {
  // The counter is an int because a 16-bit one could not go past 32767 to end the loop.
  for (int value = -32768; value <= 32767; ++value) {
    // Only the two '#' are to be overwritten; the zero behind them has to stay, as the string made
    // from the array ends there.
    char in_place[3] = "##";
    PutTwoDigits(in_place, static_cast<std::int16_t>(value));
    ASSERT_EQ(std::string(in_place), TwoDigits(static_cast<std::int16_t>(value))) << value;
  }
}

}  // namespace
}  // namespace corvane
