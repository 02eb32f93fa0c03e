/*
 * Checks the text functions at their edges by comparing results with literals. Positions count
 * from 1, and counts past the end are cut to what is there. Failing calls run in a lambda passed
 * to RaisedBy, whose result is compared with the expected error code.
 */
#include "text/text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/raises.h"

namespace corvane {
namespace {

using testing::RaisedBy;

TEST(FindText, FirstPositionOrZero) {
  struct Case {
    std::string text, pattern;
    int position;
  };
  // An empty pattern is found at 1, except in empty text, which gives 0. The explicit length 3
  // keeps the zero byte, so "b" sits at 3.
  const Case cases[] = {
      {"xyz", "", 1},  {"", "", 0},      {"", "x", 0},     {"x/y/z", "/", 2},
      {"xyz", "Z", 0}, {"xy", "xyz", 0}, {"xxy", "xy", 2}, {std::string("a\0b", 3), "b", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindText(c.text, c.pattern), c.position) << c.text << " / " << c.pattern;
  }
}

TEST(CuttingText, CountsBeyondTheEndAndBelowZero) {
  EXPECT_EQ(MidText("xyz", 4, 32767), "");
  EXPECT_EQ(MidText("xyz", 3, 32767), "z");
  EXPECT_EQ(MidText("xyz", 2, 1), "y");
  EXPECT_EQ(MidText("xyz", 1, 0), "");
  EXPECT_EQ(LeftText("xyz", 5), "xyz");
  EXPECT_EQ(RightText("xyz", 5), "xyz");
  EXPECT_EQ(RightText("xyz", 2), "yz");
  EXPECT_EQ(LeftText("xyz", 0), "");
  EXPECT_EQ(BlankText(0), "");
  EXPECT_EQ(BlankText(3), "   ");

  // Start 0 raises, whereas start 4, just past the end, gave an empty result above.
  EXPECT_EQ(RaisedBy([] { MidText("xyz", 0, 1); }), ErrorCode::ArgumentOutOfRange);
  EXPECT_EQ(RaisedBy([] { MidText("xyz", 2, -1); }), ErrorCode::ArgumentOutOfRange);
  EXPECT_EQ(RaisedBy([] { LeftText("xyz", -1); }), ErrorCode::ArgumentOutOfRange);
  EXPECT_EQ(RaisedBy([] { RightText("xyz", -1); }), ErrorCode::ArgumentOutOfRange);
  EXPECT_EQ(RaisedBy([] { BlankText(-1); }), ErrorCode::ArgumentOutOfRange);
}

TEST(TrimmingText, OnlyBlanksAreRemoved) {
  EXPECT_EQ(TrimLeft("\t x"), "\t x");
  EXPECT_EQ(TrimRight("x  "), "x");
  EXPECT_EQ(TrimLeft("  x "), "x ");
  EXPECT_EQ(TrimRight("x\t"), "x\t");
  EXPECT_EQ(TrimLeft("   "), "");
  EXPECT_EQ(TrimRight("   "), "");
}

TEST(UpperText, OnlyLettersAToZChange) {
  EXPECT_EQ(UpperText("xy1"), "XY1");
  // The backquote and { border a to z in ASCII, so they catch a range check that is off by one.
  EXPECT_EQ(UpperText("\x82\xE9z{`@"), "\x82\xE9Z{`@");
}

TEST(JoinText, LongestTextIs32767Bytes) {
  // 32766 + 1 bytes just fits; one more raises.
  EXPECT_EQ(JoinText(std::string(32766, 'a'), "b").size(), 32767u);
  EXPECT_EQ(RaisedBy([] { JoinText(std::string(32767, 'a'), "b"); }),
            ErrorCode::ArgumentOutOfRange);
}

}  // namespace
}  // namespace corvane
