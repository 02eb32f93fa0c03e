/*
 * Checks how an address is found in free text and how the system's name is taken from the text
 * beside it. NameBesideAddress works on the result of FindSystemAddress, whose place and length
 * refer to the whole text and not to the shorter one shown.
 */
#include "stats/system_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace corvane {
namespace {

TEST(FindSystemAddress, AddressesAndTheirPlace) {
  struct Case {
    const char* text;
    const char* address;  // "" for none
    std::size_t at;
    std::size_t length;
  };
  // The length covers the text as written, while the address is put in a plain form:
  // "9:99/1@fidonet" is 14 long with its domain, and "02:0250/001" takes 11 characters but reads
  // "2:250/1". A point of 0 is dropped. A number above 65535 is passed over whole, so "123456:1/1"
  // does not yield 23456:1/1 from its second digit on.
  const Case cases[] = {
      {"9:99/1", "9:99/1", 0, 6},
      {"9:99/1@fidonet", "9:99/1", 0, 14},
      {"9:99/1@9", "9:99/1", 0, 8},
      {"Tern Island @ 9:99/1", "9:99/1", 14, 6},
      {"Gull Rock 2:250/10.5@fidonet more", "2:250/10.5", 10, 18},
      {"node 2:250/10.0", "2:250/10", 5, 10},
      {"node 2:250/10.", "2:250/10", 5, 8},
      {"02:0250/001", "2:250/1", 0, 11},
      {"v2.60 1:2/3", "1:2/3", 6, 5},
      {"65535:65535/65535", "65535:65535/65535", 0, 17},
      {"65536:1/1 then 3:4/5", "3:4/5", 15, 5},
      {"123456:1/1", "", 0, 0},
      {"Lighthouse Point BBS", "", 0, 0},
      {"9:99", "", 0, 0},
      {"9:/1", "", 0, 0},
      {"9:99/", "", 0, 0},
      {":99/1", "", 0, 0},
      {"", "", 0, 0},
  };
  for (const Case& c : cases) {
    const std::optional<SystemAddress> found = FindSystemAddress(c.text);
    if (std::string(c.address).empty()) {
      EXPECT_FALSE(found.has_value()) << c.text;
      continue;
    }
    ASSERT_TRUE(found.has_value()) << c.text;
    EXPECT_EQ(found->address, c.address) << c.text;
    EXPECT_EQ(found->at, c.at) << c.text;
    EXPECT_EQ(found->length, c.length) << c.text;
  }
}

TEST(NameBesideAddress, TheShownTextWithoutTheAddress) {
  struct Case {
    const char* system;  // as the report shows it, cut at the "@"
    const char* text;    // the whole text it came from
    const char* name;
  };
  // In the first case the address starts at 14, past the 12 characters of the shown text, so just
  // the blank at the end goes. In the third the address is taken out of the middle and the blanks
  // on its two sides become one.
  const Case cases[] = {
      {"Tern Island ", "Tern Island @ 9:99/1", "Tern Island"},
      {"9:99/1", "9:99/1@9", ""},
      {"Gull Rock 9:99/10 North", "Gull Rock 9:99/10 North", "Gull Rock North"},
      {"9:99/10 Gull Rock", "9:99/10 Gull Rock", "Gull Rock"},
      {"", "@ 9:99/1", ""},
  };
  for (const Case& c : cases) {
    const std::optional<SystemAddress> found = FindSystemAddress(c.text);
    ASSERT_TRUE(found.has_value()) << c.text;
    EXPECT_EQ(NameBesideAddress(c.system, *found), c.name) << c.text;
  }
}

}  // namespace
}  // namespace corvane
