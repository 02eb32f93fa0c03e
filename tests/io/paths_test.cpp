/*
 * Checks how ResolvePath turns a DOS-style path into an upper-case full path, a system path, a
 * device and a note on whether the directories exist. The fixture maps drive X to a temporary
 * directory through the environment, so an expected system path is that directory plus a suffix.
 * Most tests walk a table of cases. The environment and the current directory belong to the whole
 * process, so a change to either has to be undone before the next test.
 */
#include "io/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/raises.h"
#include "support/temp_dir.h"
#include "text/text.h"

namespace corvane {
namespace {

using testing::RaisedBy;

// Drive X is mapped to a fresh directory for the length of a test.
class PathsTest : public ::testing::Test {
 protected:
  // dir_ is built before this body runs, so its path is ready. The 1 replaces a value inherited
  // from the environment.
  PathsTest() { ::setenv("CORVANE_DRIVE_X", dir_.Path().c_str(), 1); }
  // Also clears a mapping that the test itself has put in place of the constructor's.
  ~PathsTest() override { ::unsetenv("CORVANE_DRIVE_X"); }

  std::string InDir(const std::string& name) const { return dir_.File(name); }
  // Makes one level only, so a parent has to be made before what goes into it.
  void MakeDirectory(const std::string& name) const { ::mkdir(InDir(name).c_str(), 0777); }
  void MakeFile(const std::string& name) const { testing::WriteBytes(InDir(name), name); }

  testing::TempDir dir_;
};

TEST_F(PathsTest, DriveComponentsAndDots) {
  struct Case {
    std::string path, full_path, under_drive;
  };
  // Nothing here exists on disk, so the system path keeps the given spelling. A drive without a
  // separator after its colon still starts at the root: X:bt/binkley.log becomes
  // X:\BT\BINKLEY.LOG. Doubled and trailing separators vanish.
  const Case cases[] = {
      {"x:\\bt\\binkley.log", "X:\\BT\\BINKLEY.LOG", "/bt/binkley.log"},
      {"X:bt/binkley.log", "X:\\BT\\BINKLEY.LOG", "/bt/binkley.log"},
      {"X:\\A\\.\\B", "X:\\A\\B", "/A/B"},
      {"X:\\A\\..\\B", "X:\\B", "/B"},
      {"X:\\A\\B\\..\\..\\C", "X:\\C", "/C"},
      {"x:a//b\\\\c\\", "X:\\A\\B\\C", "/a/b/c"},
      {"X:\\A\\..", "X:\\", ""},
      {"X:", "X:\\", ""},
      {"X:\\", "X:\\", ""},
  };
  for (const Case& c : cases) {
    const ResolvedPath resolved = ResolvePath(c.path);
    EXPECT_EQ(resolved.full_path, c.full_path) << c.path;
    EXPECT_EQ(resolved.system_path, dir_.Path() + c.under_drive) << c.path;
    EXPECT_EQ(resolved.device, PathDevice::None) << c.path;
  }
}

TEST_F(PathsTest, MappingWithTrailingSlash) {
  ::setenv("CORVANE_DRIVE_X", (dir_.Path() + "/").c_str(), 1);
  // A component is joined without a second slash, while the bare drive gives the mapping just as
  // it was set.
  EXPECT_EQ(ResolvePath("X:\\LOG").system_path, dir_.Path() + "/LOG");
  EXPECT_EQ(ResolvePath("X:").system_path, dir_.Path() + "/");
}

TEST_F(PathsTest, Failures) {
  ::unsetenv("CORVANE_DRIVE_Q");
  struct Case {
    std::string path;
    ErrorCode code;
  };
  // The dots may not climb above the root: X:\A\..\.. goes up twice from a depth of one. The path
  // with a NUL passes its length of 6, since a plain literal would end at the NUL and hide it.
  const Case cases[] = {
      {"", ErrorCode::BadFileNameOrChannel},
      {"Q:\\LOG", ErrorCode::DeviceUnavailable},
      {"q:LOG", ErrorCode::DeviceUnavailable},
      {"COM1:", ErrorCode::DeviceUnavailable},
      {"com2:", ErrorCode::DeviceUnavailable},
      {"LPT1:", ErrorCode::DeviceUnavailable},
      {"lpt3:report", ErrorCode::DeviceUnavailable},
      {"PIPE:", ErrorCode::DeviceUnavailable},
      {"X:\\..", ErrorCode::BadFileName},
      {"X:\\A\\..\\..", ErrorCode::BadFileName},
      {"/..", ErrorCode::BadFileName},
      {"\\A\\..\\..\\B", ErrorCode::BadFileName},
      {"X:\\A\"B", ErrorCode::BadFileName},
      {"X:\\A+B", ErrorCode::BadFileName},
      {"X:\\A,B", ErrorCode::BadFileName},
      {"X:\\A:B", ErrorCode::BadFileName},
      {"X:B:C", ErrorCode::BadFileName},
      {"X:\\A;B", ErrorCode::BadFileName},
      {"X:\\A<B", ErrorCode::BadFileName},
      {"X:\\A=B", ErrorCode::BadFileName},
      {"X:\\A>B", ErrorCode::BadFileName},
      {"X:\\A[B", ErrorCode::BadFileName},
      {"X:\\A]B", ErrorCode::BadFileName},
      {"X:\\A|B", ErrorCode::BadFileName},
      {"X:\\DIR+\\LOG", ErrorCode::BadFileName},
      {"X:\\A\tB", ErrorCode::BadFileName},
      {"X:\\A\x1f", ErrorCode::BadFileName},
      {std::string("X:\\A\0B", 6), ErrorCode::BadFileName},
      {"X:\\*.LOG", ErrorCode::BadFileName},
      {"X:\\BINKLEY.LO?", ErrorCode::BadFileName},
      {"*", ErrorCode::BadFileName},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RaisedBy([&] { ResolvePath(c.path); }), c.code) << c.path;
  }
}

TEST_F(PathsTest, NamesBeyondEightDotThreeAreFine) {
  // Three dots are an ordinary name, unlike one or two.
  const std::string names[] = {
      "binkley.log.1",
      ".hidden",
      "...",
      "x..y",
      "a name with blanks that is much longer than eight characters.text",
      "\x80\xFE\xFF",
      "~1!@#$%^&()-_{}'`",
      // Wildcards only count in the last component.
      "*\\LOG",
  };
  for (const std::string& name : names) {
    EXPECT_EQ(RaisedBy([&] { ResolvePath("X:\\" + name); }), std::nullopt) << name;
  }
}

TEST_F(PathsTest, Devices) {
  struct Case {
    std::string path;
    PathDevice device;
    std::string full_path;
  };
  // Text after the colon is dropped, so CONS:whatever has the full path CONS: alone.
  const Case cases[] = {
      {"KYBD:", PathDevice::Keyboard, "KYBD:"},
      {"kybd:", PathDevice::Keyboard, "KYBD:"},
      {"Scrn:", PathDevice::Screen, "SCRN:"},
      {"CONS:whatever", PathDevice::Console, "CONS:"},
  };
  for (const Case& c : cases) {
    const ResolvedPath resolved = ResolvePath(c.path);
    EXPECT_EQ(resolved.device, c.device) << c.path;
    EXPECT_EQ(resolved.full_path, c.full_path) << c.path;
  }
  // Without the colon it is a file's name.
  EXPECT_EQ(ResolvePath("X:KYBD").device, PathDevice::None);
  EXPECT_EQ(ResolvePath("X:\\CONS").full_path, "X:\\CONS");
}

TEST_F(PathsTest, CaseBlindLookup) {
  MakeDirectory("Fido");
  MakeFile("Fido/binkley.log");
  // These three names differ only in case, so the test needs a file system that keeps them apart.
  MakeFile("Log");
  MakeFile("LOG");
  MakeFile("log");
  struct Case {
    std::string path, under_drive;
  };
  const Case cases[] = {
      {"X:\\FIDO\\BINKLEY.LOG", "/Fido/binkley.log"},
      {"x:\\fido\\Binkley.Log", "/Fido/binkley.log"},
      // The exact spelling wins over the other variants.
      {"X:\\Log", "/Log"},
      {"X:\\log", "/log"},
      {"X:\\LOG", "/LOG"},
      // Otherwise the variant first in byte order ("LOG" < "Log" < "log").
      {"X:\\lOG", "/LOG"},
      // A name that matches nothing keeps the user's spelling.
      {"X:\\FIDO\\New.Report", "/Fido/New.Report"},
      {"X:\\NoSuchDir\\Log", "/NoSuchDir/Log"},
  };
  for (const Case& c : cases) {
    const ResolvedPath resolved = ResolvePath(c.path);
    EXPECT_EQ(resolved.system_path, dir_.Path() + c.under_drive) << c.path;
    // The full path does not depend on the spelling found on disk. Upper-casing the input is
    // enough here because no case has dots or doubled separators.
    EXPECT_EQ(resolved.full_path, UpperText(c.path)) << c.path;
  }
}

TEST_F(PathsTest, TellsAMissingDirectoryFromAMissingFile) {
  MakeDirectory("fido");
  MakeFile("fido/binkley.log");
  struct Case {
    std::string path;
    bool directories_exist;
  };
  // The last component does not count: X:\FIDO\MISSING.LOG has its directory although the file is
  // missing.
  const Case cases[] = {
      {"X:\\FIDO\\BINKLEY.LOG", true},
      {"X:\\FIDO\\MISSING.LOG", true},
      {"X:\\MISSING.LOG", true},
      {"X:\\NODIR\\BINKLEY.LOG", false},
      {"X:\\NODIR\\FIDO\\BINKLEY.LOG", false},
      // A file used as a directory.
      {"X:\\FIDO\\BINKLEY.LOG\\X", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolvePath(c.path).directories == DirectoriesOnPath::Exist, c.directories_exist)
        << c.path;
  }
  ::setenv("CORVANE_DRIVE_X", InDir("gone").c_str(), 1);
  // The mapped directory counts too: X now leads to one that was never made, so even a file at the
  // drive's root lacks its directory.
  EXPECT_EQ(ResolvePath("X:\\BINKLEY.LOG").directories, DirectoriesOnPath::Missing);
}

TEST_F(PathsTest, WithoutADrive) {
  MakeDirectory("Fido");
  // The directory's own name has mixed-case letters from mkdtemp.
  std::string written = UpperText(InDir("fido"));
  for (char& byte : written) {
    if (byte == '/') byte = '\\';
  }
  const ResolvedPath absolute = ResolvePath(written + "\\Binkley.Log");
  EXPECT_EQ(absolute.system_path, InDir("Fido/Binkley.Log"));
  EXPECT_EQ(absolute.full_path, UpperText(InDir("Fido/Binkley.Log")));
  EXPECT_EQ(ResolvePath("\\").system_path, "/");
  EXPECT_EQ(ResolvePath("/").full_path, "/");

  // Put back as soon as both relative paths are resolved, because later tests share the current
  // directory.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(InDir("Fido"));
  const std::string base = std::filesystem::path(dir_.Path()).filename();
  const ResolvedPath relative = ResolvePath("binkley.log");
  // From Fido the first pair of dots leads to the temporary directory and the second to its
  // parent, so base is needed to come down again.
  const ResolvedPath via_parent = ResolvePath("..\\..\\" + base + "\\FIDO\\.\\binkley.log");
  std::filesystem::current_path(before);

  EXPECT_EQ(relative.system_path, InDir("Fido/binkley.log"));
  EXPECT_EQ(relative.full_path, UpperText(InDir("Fido/binkley.log")));
  EXPECT_EQ(via_parent.system_path, InDir("Fido/binkley.log"));
}

}  // namespace
}  // namespace corvane
