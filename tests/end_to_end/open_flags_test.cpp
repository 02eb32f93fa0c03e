// Traces the built corvane's opens and checks that the report and the CSV
// are opened with O_CREAT from the first open, existing or not, so that the
// kernel's protections of files and FIFOs in sticky directories apply, and
// never with O_TRUNC: an existing report keeps its contents until its first
// block goes out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/session_logs.h"
#include "support/site.h"

namespace corvane {
namespace {

using testing::SessionsLog;
using testing::Site;

// The traced openat calls of the file, one line each.
std::vector<std::string> OpensOf(const std::string& trace, const std::string& name) {
  std::vector<std::string> opens;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("openat(") != std::string::npos &&
        line.find("/" + name + "\"") != std::string::npos) {
      opens.push_back(line);
    }
  }
  return opens;
}

TEST(OpenFlags, ReportAndCsvWithCreateFromTheFirstOpen) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "existing files" : "new files");
    Site site;
    site.Write("binkley.log", SessionsLog(3));
    site.Write("CORVANE.CFG", "CORVANE binkley.log\r\nMSG report.txt\r\nCSV sessions.csv\r\n");
    if (existing) {
      site.Write("report.txt", "old\r\n");
      site.Write("sessions.csv", "old\r\n");
    }
    const std::string command = "cd '" + site.Directory() +
                                "' && strace -f -qq -e trace=openat -o trace.txt '" +
                                CORVANE_EXECUTABLE + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 || !site.Exists("trace.txt")) {
      GTEST_SKIP() << "strace cannot trace here";
    }
    const std::string trace = site.Read("trace.txt");
    for (const std::string name : {"report.txt", "sessions.csv"}) {
      const std::vector<std::string> opens = OpensOf(trace, name);
      std::vector<std::string> writing;
      for (const std::string& open : opens) {
        if (open.find("O_WRONLY") != std::string::npos) writing.push_back(open);
      }
      ASSERT_EQ(writing.size(), 1U) << name << "\n" << trace;
      EXPECT_NE(writing[0].find("O_WRONLY|O_CREAT"), std::string::npos) << writing[0];
      EXPECT_EQ(writing[0].find("O_TRUNC"), std::string::npos) << writing[0];
    }
  }
}

}  // namespace
}  // namespace corvane
