/*
 * Checks which pairs of paths NameTheSameFile takes for one file, using links, case variants and
 * files not yet made in a temporary directory.
 */
#include "io/opening.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/temp_dir.h"

namespace corvane {
namespace {

using testing::TempDir;
using testing::WriteBytes;

TEST(NameTheSameFile, LinksAndSpellingsOfOneFile) {
  const TempDir dir;
  WriteBytes(dir.File("corvane.cfg"), "CORVANE binkley.log\r\n");
  // Holds the same bytes as corvane.cfg, so comparing contents would wrongly make the two one
  // file.
  WriteBytes(dir.File("other.cfg"), "CORVANE binkley.log\r\n");
  ASSERT_EQ(::link(dir.File("corvane.cfg").c_str(), dir.File("hard").c_str()), 0);
  ASSERT_EQ(::symlink("corvane.cfg", dir.File("soft").c_str()), 0);
  struct Case {
    std::string other;
    bool same;
  };
  // No x exists, so x/../soft matches only if the dots are resolved before the system looks.
  const Case cases[] = {
      {"corvane.cfg", true}, {"CORVANE.CFG", true}, {"hard", true},     {"soft", true},
      {"x/../soft", true},   {"other.cfg", false},  {"missing", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameTheSameFile(dir.File("corvane.cfg"), dir.File(c.other)), c.same) << c.other;
  }
  // Neither exists yet: the same full path is the same file.
  EXPECT_TRUE(NameTheSameFile(dir.File("new.txt"), dir.File("NEW.TXT")));
  EXPECT_FALSE(NameTheSameFile(dir.File("new.txt"), dir.File("new2.txt")));
}

}  // namespace
}  // namespace corvane
