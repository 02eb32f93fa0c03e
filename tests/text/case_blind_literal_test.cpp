#include "text/case_blind_literal.h"

#include <gtest/gtest.h>

#include <string>

#include "text/text.h"

namespace corvane {
namespace {

// The eight-byte reading against the byte-by-byte StartsWithIgnoringCase,
// for words shorter than, exactly and past eight bytes, on texts cut at
// every length (the text ends before, inside and after the words).
template <UpperWords kWords>
void ExpectAgreement(const std::string& text) {
  for (std::size_t length = 0; length <= text.size(); ++length) {
    const std::string_view cut = std::string_view(text).substr(0, length);
    EXPECT_EQ(BeginsWith<kWords>(cut), StartsWithIgnoringCase(cut, kWords.View()))
        << kWords.View() << " / " << cut;
  }
}

TEST(BeginsWith, AgreesWithTheByteByByteComparison) {
  const std::string texts[] = {
      "Ring",        "rInG and more", "Rinh",           "Received: 2/18432 Sent: 1/2048",
      "RECEIVED; 2", "Seconds: 187",  "SECONDS:187",    "No Dial tone here",
      "NO\tDIAL",    "connect 14400", "Dialing 9:99/1", std::string("Ri\0g", 4),
      "\xD2\xC9NG",  "R\xC9NG",       "ringing",        "Received: Total: Sent:",
  };
  for (const std::string& text : texts) {
    ExpectAgreement<"RING">(text);
    ExpectAgreement<"NO DIAL">(text);
    ExpectAgreement<"CONNECT">(text);
    ExpectAgreement<"SECONDS: ">(text);
    ExpectAgreement<"RECEIVED: ">(text);
    ExpectAgreement<"RECEIVED: TOTAL:">(text);
  }
}

// OR 0x20 folds only the letters' places: elsewhere a byte that differs
// from the word's by that bit alone is another byte.
TEST(BeginsWith, FoldsLettersOnly) {
  EXPECT_TRUE(BeginsWith<"NO DIAL">("no dial"));
  EXPECT_FALSE(BeginsWith<"NO DIAL">(std::string_view("no\0dial", 7)));
  EXPECT_FALSE(BeginsWith<"[X]">("{x}"));
  EXPECT_FALSE(BeginsWith<"SECONDS: ">("SECONDS\x1a "));
  EXPECT_FALSE(BeginsWith<"RING">("\xF2ing"));
}

}  // namespace
}  // namespace corvane
