/*
 * Compares FindInUpper and HoldsInUpper with a plain search of an upper-cased copy, then pins down
 * patterns that overlap the opening words. The opening words and the pattern are template
 * arguments, and each message here begins with the opening words it is searched under.
 */
#include "text/colon_anchored_search.h"

#include <gtest/gtest.h>

#include <string>

#include "text/text.h"

namespace corvane {
namespace {

// The plain form: the pattern's first place in the upper-cased message.
std::size_t FindInCopy(std::string_view message, std::string_view pattern) {
  // Gives npos for an absent pattern, which FindInUpper must match too.
  return UpperText(message).find(pattern);
}

TEST(ColonAnchoredSearch, AgreesWithASearchOfTheUpperCaseCopy) {
  // Besides ordinary lines these hold repeated patterns, bare colons, a pattern lacking its final
  // blank, one inside a longer word (xSENT) and a semicolon in place of the colon.
  const std::string messages[] = {
      "Received: 2/18432 Sent: 1/2048 CPS: 110 Total: 20480",
      "received: 2/18432 sent: 1/2048 cps: 110 total: 20480",
      "Received: 2/18432 CPS: 110",
      "Received: Sent: Total:",
      "Received: sent:sent: total: total: sent: ",
      "Received: 1 Sent:1 Total:2",
      "Received: :::::: Sent",
      "Received: ",
      "Received: 0 TOTAL: ",
      "Received: 0 TOTAL:",
      "Received: 0 xSENT: 1 Total: 9",
      "Seconds: 187 System: 9:99/1@9",
      "Seconds: 187 system:",
      "Seconds: System: x",
      "Seconds: 5 Sys: System Tern: System: x",
      "Seconds: 5 SYSTEM; x",
  };
  for (const std::string& message : messages) {
    // Template arguments are fixed at compile time, so the message's first word picks the
    // instantiation.
    if (message.starts_with("Received")) {
      EXPECT_EQ((FindInUpper<"RECEIVED: ", "SENT: ">(message)), FindInCopy(message, "SENT: "))
          << message;
      EXPECT_EQ((HoldsInUpper<"RECEIVED: ", "TOTAL: ">(message)),
                FindInCopy(message, "TOTAL: ") != std::string::npos)
          << message;
    } else {
      EXPECT_EQ((FindInUpper<"SECONDS: ", "SYSTEM: ">(message)), FindInCopy(message, "SYSTEM: "))
          << message;
    }
  }
}

// A pattern may overlap the opening words; the candidates the opening
// words rule out are skipped, the ones they allow are tried.
TEST(ColonAnchoredSearch, PatternsThatOverlapTheOpeningWords) {
  // The D of the opening word itself is at index 7, so the match begins inside the opening words.
  EXPECT_EQ((FindInUpper<"RECEIVED: ", "D: ">("Received: 5")), 7u);
  EXPECT_TRUE((HoldsInUpper<"RECEIVED: ", "D: ">("Received: 5")));
  // The first "ED: " at index 6 is followed by 5 instead of X, so the search must go on to index
  // 12.
  EXPECT_EQ((FindInUpper<"RECEIVED: ", "ED: X">("Received: 5 ed: x")), 12u);
  EXPECT_FALSE((HoldsInUpper<"RECEIVED: ", "ED: X">("Received: 5")));
}

}  // namespace
}  // namespace corvane
