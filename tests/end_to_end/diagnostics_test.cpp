// Runs the built corvane into every error it can raise and checks the line
// each one adds on standard error: the path as written, the reason in
// words, the directory a relative path was looked up in; and the warning
// for a log that gave no session.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/compressor.h"
#include "support/run_program.h"
#include "support/sanitizers.h"
#include "support/session_logs.h"
#include "support/site.h"
#include "support/temp_dir.h"
#include "support/texts.h"

namespace corvane {
namespace {

using testing::CompressedWith;
using testing::Compressors;
using testing::Crlf;
using testing::RunCorvane;
using testing::RunOptions;
using testing::RunResult;
using testing::SessionLines;
using testing::SessionsLog;
using testing::Site;
using testing::StatusLine;

// "{dir}" in an expected text stands for the site's directory.
std::string WithDirectory(std::string text, const std::string& directory) {
  // The search starts again from the beginning after a replacement, so a text may hold the mark
  // several times or not at all, and one without it comes back unchanged. The directory itself
  // must not contain "{dir}", since the loop ends when none is left. With the directory /tmp/a,
  // "(looked up in {dir})" becomes "(looked up in /tmp/a)".
  for (std::size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}")) {
    // 5 is the length of "{dir}"; a mark of another length needs this number changed too.
    text.replace(at, 5, directory);
  }
  return text;
}

// The eleven-digit figure is past what 32 bits can hold, while the rest of the line has the
// ordinary form, so the number is what stops the run. The cases put it after SessionLines(0),
// whose lines are 1 to 5; that is why they expect "binkley.log:6".
const std::string kOutOfRangeLine = "+ 06 Mar 05:00:00 BINK Seconds: 99999999999 System: x\r\n";

// Takes the first entry of Compressors(), which the caller relies on being gzip. No result becomes
// an empty string, so the caller has to test for that before it indexes or cuts the bytes.
std::string Gzipped(const std::string& bytes) {
  return CompressedWith(Compressors().front(), bytes).value_or("");
}

// Runs one table of cases through the same steps: write the files, run the program, compare exit
// status, console and diagnostics. A new error needs a new row, and a new field if it depends on a
// condition that none of the present ones can set up.
TEST(Diagnostics, EveryErrorTheProgramRaises) {
  const std::string log = SessionsLog(30);
  const std::string packed = Gzipped(log);
  // ASSERT and not EXPECT: the test must end here on an empty string, because size() - 8 below
  // would wrap around and index far outside it.
  ASSERT_FALSE(packed.empty()) << "gzip is not installed";
  std::string flipped_crc = packed;
  // A gzip stream ends with eight bytes, the CRC-32 and then the length, so size() - 8 is the
  // first byte of the CRC. Turning over one bit leaves the packed data and the length intact, and
  // decompression gets to the end before the check fails.
  flipped_crc[flipped_crc.size() - 8] ^= 0x01;

  // The rows fill the fields by position, so their order matters. Those with defaults may be left
  // off at the end of a row, but a row that sets a late one must spell out those before it, as the
  // file-size case does with {}, std::nullopt, false, 1000.
  struct Case {
    std::string name;
    std::string configuration;
    // Name and bytes. A name may hold a directory: "binkley.log/old.log" makes binkley.log itself
    // a directory, which is what the case for error 75 needs.
    std::vector<std::pair<std::string, std::string>> files;
    // In this table 1 stands for configuration errors, 2 for a runtime error and 3 for the fatal
    // stop, where a second error follows the first.
    int exit_status;
    std::string console;  // found in standard output
    // Compared with the whole of standard error, so a surplus line fails the case as much as a
    // missing one.
    std::string diagnostics;
    std::vector<std::string> arguments = {};
    // The case that sets it gives 4: the three standard streams and the log use them up, and
    // opening the report is what fails.
    std::optional<unsigned long> open_files = std::nullopt;
    bool copy_of_program = false;  // run as ./corvane-copy, which is busy
    std::optional<unsigned long> file_size = std::nullopt;
  };
  const std::string plain = "CORVANE binkley.log\r\nMSG report.txt\r\n";
  // The console shows a missing file's name in capitals, the diagnostic as it was written:
  // NOSUCH.LOG against nosuch.log. Absolute paths, drive paths and messages with a line number
  // carry no "looked up in". The cases for error 55 spell one file in two ways, by case or by
  // "./", so comparing the names as text would miss them. The lzma bytes are given with their
  // length, 15, because they contain NULs, at which a C string would end.
  const Case cases[] = {
      {"configuration errors",
       "CORVANE binkley.log\r\nFootr x\r\nTOTALS maybe\r\n",
       {},
       1,
       "! Unrecognised config keyword: FOOTR\n",
       "corvane: CORVANE.CFG:2: unrecognised keyword Footr\n"
       "corvane: CORVANE.CFG:3: unrecognised TOTALS value maybe\n"
       "corvane: CORVANE.CFG: no MSG line names the report\n"},
      {"5, an overlong line",
       plain,
       {{"binkley.log",
         SessionLines(0) + "+ 06 Mar 05:00:00 BINK " + std::string(40000, 'x') + "\r\n"}},
       2,
       "! Runtime error: 5\n",
       "corvane: binkley.log:6: a line longer than 32767 characters\n"},
      {"6, a figure out of range",
       plain,
       {{"binkley.log", SessionLines(0) + kOutOfRangeLine}},
       2,
       "! Runtime error: 6\n",
       "corvane: binkley.log:6: number out of range\n"},
      {"6, a ZMH out of range",
       plain + "ZMH 40000\r\n",
       {},
       2,
       "! Runtime error: 6\n",
       "corvane: CORVANE.CFG:3: number out of range\n"},
      {"13, a ZMH that does not fit its type mark",
       plain + "ZMH 9.5%\r\n",
       {},
       2,
       "! Runtime error: 13\n",
       "corvane: CORVANE.CFG:3: number does not fit its type mark\n"},
      {"52, -C with nothing behind it",
       plain,
       {},
       2,
       StatusLine("Using config file ") + "! Runtime error: 52\n",
       "corvane: the configuration: no file named\n",
       {"-C"}},
      {"53, the configuration missing",
       plain,
       {},
       2,
       "! Runtime error: 53\n! File: NIGHT.CFG\n",
       "corvane: night.cfg: no such file or directory (looked up in {dir})\n",
       {"-C", "night.cfg"}},
      {"53, the log missing",
       "CORVANE nosuch.log\r\nMSG report.txt\r\n",
       {},
       2,
       "! Runtime error: 53\n! File: NOSUCH.LOG\n",
       "corvane: nosuch.log: no such file or directory (looked up in {dir})\n"},
      {"53, the header missing",
       plain + "HEADER header.txt\r\n",
       {{"binkley.log", log}},
       2,
       "! Runtime error: 53\n! File: HEADER.TXT\n",
       "corvane: header.txt: no such file or directory (looked up in {dir})\n"},
      {"55, the report is the log",
       "CORVANE binkley.log\r\nMSG ./BINKLEY.LOG\r\n",
       {{"binkley.log", log}},
       2,
       "! Runtime error: 55\n",
       "corvane: ./BINKLEY.LOG: the same file as the log (looked up in {dir})\n"},
      {"55, the report is the configuration",
       "CORVANE binkley.log\r\nMSG corvane.cfg\r\n",
       {{"binkley.log", log}},
       2,
       "! Runtime error: 55\n",
       "corvane: corvane.cfg: the same file as the configuration (looked up in {dir})\n"},
      {"55, the CSV is the report",
       plain + "CSV REPORT.TXT\r\n",
       {{"binkley.log", log}},
       2,
       "! Runtime error: 55\n",
       "corvane: REPORT.TXT: the same file as the report (looked up in {dir})\n"},
      {"55, the CSV is the header",
       plain + "HEADER header.txt\r\nCSV ./header.txt\r\n",
       {{"binkley.log", log}, {"header.txt", "head\r\n"}},
       2,
       "! Runtime error: 55\n",
       "corvane: ./header.txt: the same file as the header (looked up in {dir})\n"},
      {"57, a gzip log cut short",
       "CORVANE binkley.log.gz\r\nMSG report.txt\r\n",
       {{"binkley.log.gz", packed.substr(0, packed.size() / 2)}},
       2,
       "! Runtime error: 57\n",
       "corvane: binkley.log.gz: gzip data cut short (looked up in {dir})\n"},
      {"57, a gzip log whose check fails",
       "CORVANE binkley.log.gz\r\nMSG report.txt\r\n",
       {{"binkley.log.gz", flipped_crc}},
       2,
       "! Runtime error: 57\n",
       "corvane: binkley.log.gz: damaged gzip data (looked up in {dir})\n"},
      {"57, plain lines after a gzip log",
       "CORVANE binkley.log.gz\r\nMSG report.txt\r\n",
       {{"binkley.log.gz", packed + "+ 06 Mar 01:00:00 BINK Ring\r\n"}},
       2,
       "! Runtime error: 57\n",
       "corvane: binkley.log.gz: data after the end of the compressed stream (looked up in "
       "{dir})\n"},
      {"7, an lzma log whose dictionary would take 1 GiB",
       "CORVANE binkley.log.lzma\r\nMSG report.txt\r\n",
       {{"binkley.log.lzma", std::string("\x5D\x00\x00\x00\x40\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
                                         "\x00\x00",
                                         15)}},
       2,
       "! Runtime error: 7\n",
       "corvane: binkley.log.lzma: the decoder would need more memory than it may take (256 MiB, "
       "a zstd window of 128 MiB) (looked up in {dir})\n"},
      {"61, a full disk",
       "CORVANE binkley.log\r\nMSG /dev/full\r\n",
       {{"binkley.log", log}},
       2,
       "! Runtime error: 61\n",
       "corvane: /dev/full: no space left on device\n"},
      {"61, a file-size limit",
       plain,
       {{"binkley.log", log}},
       2,
       "! Runtime error: 61\n",
       "corvane: report.txt: file too large (looked up in {dir})\n",
       {},
       std::nullopt,
       false,
       1000},
      {"64, a bad name",
       "CORVANE binkley.log\r\nMSG re|port.txt\r\n",
       {{"binkley.log", log}},
       2,
       "! Runtime error: 64\n",
       "corvane: re|port.txt: a character a file name may not hold (looked up in {dir})\n"},
      {"67, no descriptor left for the report",
       plain,
       {{"binkley.log", log}},
       2,
       "! Runtime error: 67\n",
       "corvane: report.txt: too many open files (looked up in {dir})\n",
       {},
       4},
      {"68, a drive not mapped",
       "CORVANE Q:\\BT\\binkley.log\r\nMSG report.txt\r\n",
       {},
       2,
       "! Runtime error: 68\n",
       "corvane: Q:\\BT\\binkley.log: drive letter not mapped: no CORVANE_DRIVE_Q\n"},
      {"70, a report that is a program running",
       "CORVANE binkley.log\r\nMSG corvane-copy\r\n",
       {{"binkley.log", log}},
       2,
       "! Runtime error: 70\n",
       "corvane: corvane-copy: text file busy (looked up in {dir})\n",
       {},
       std::nullopt,
       true},
      {"75, a directory as the log",
       plain,
       {{"binkley.log/old.log", log}},
       2,
       "! Runtime error: 75\n",
       "corvane: binkley.log: is a directory (looked up in {dir})\n"},
      {"76, a missing directory",
       "CORVANE binkley.log\r\nMSG out/report.txt\r\n",
       {{"binkley.log", log}},
       2,
       "! Runtime error: 76\n",
       "corvane: out/report.txt: no such file or directory (looked up in {dir})\n"},
      {"76, a file where a directory belongs",
       "CORVANE binkley.log\r\nMSG binkley.log/report.txt\r\n",
       {{"binkley.log", log}},
       2,
       "! Runtime error: 76\n",
       "corvane: binkley.log/report.txt: not a directory (looked up in {dir})\n"},
      {"the fatal stop",
       "CORVANE binkley.log\r\nMSG /dev/full\r\n",
       {{"binkley.log", SessionLines(0) + kOutOfRangeLine}},
       3,
       "! Runtime error: 6\n\nCORVANE : An *unrecoverable* error has occurred.",
       "corvane: binkley.log:6: number out of range\n"
       "corvane: /dev/full: no space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With so tight a limit there is no descriptor to spare for an instrumented program's own use,
    // so this case runs in plain builds alone.
    if (c.open_files && kSanitized) continue;
    // A new site for each case: a report or header left by an earlier one would change what the
    // "missing" and "same file" cases see.
    Site site;
    site.Write("CORVANE.CFG", c.configuration);
    for (const auto& [name, bytes] : c.files) site.Write(name, bytes);
    RunOptions options;
    options.arguments = c.arguments;
    options.open_files_limit = c.open_files;
    options.file_size_limit = c.file_size;
    // A running program's file cannot be opened for writing, so the program is started from the
    // very file that MSG names. It is a copy inside the site, which keeps the built program from
    // being the target and lets the relative name find it. copy_file carries the permissions over,
    // so the copy can be executed.
    if (c.copy_of_program) {
      std::filesystem::copy_file(CORVANE_EXECUTABLE, site.Path("corvane-copy"));
      options.program = site.Path("corvane-copy");
    }

    const RunResult run = site.RunWith(options);

    EXPECT_EQ(run.exit_status, c.exit_status);
    // Searched for and not compared whole, since the console holds other output around the error.
    // The full text is printed on failure to show what came instead.
    EXPECT_NE(run.standard_output.find(c.console), std::string::npos) << run.standard_output;
    EXPECT_EQ(run.standard_error, WithDirectory(c.diagnostics, site.Directory()));
  }
}

// Cron starts a job in the user's home: the line says where a relative
// path was looked for.
TEST(Diagnostics, RelativePathFromAnotherWorkingDirectory) {
  // The log lies beside the configuration but not in the working directory. If relative paths were
  // resolved from the configuration's place, the run would find it and the expected error would
  // not appear.
  Site site;
  site.Write("fido/night.cfg", "CORVANE binkley.log\r\nMSG report.txt\r\n");
  site.Write("fido/binkley.log", SessionsLog(2));
  // Written so that the directory home exists to be started in; its content plays no part.
  site.Write("home/.profile", "");
  RunOptions options;
  options.arguments = {"-C", site.Path("fido/night.cfg")};
  options.working_directory = site.Path("home");

  const RunResult run = RunCorvane(options);

  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.standard_error, "corvane: binkley.log: no such file or directory (looked up in " +
                                    site.Path("home") + ")\n");
  // The missing log must stop the run before a report is created in the working directory.
  EXPECT_FALSE(site.Exists("home/report.txt"));
}

TEST(Diagnostics, NoSessionWarning) {
  struct Case {
    std::string name;
    std::string log;
    std::string diagnostics;
  };
  // Three lines that make no session: a ring alone, a "Seconds:" line tagged XFER instead of BINK,
  // and one too short to hold a tag. All three count as read, hence the 3 in the warning.
  const std::string no_session = Crlf(
      {"+ 05 Mar 21:14:20 BINK Ring", "+ 05 Mar 21:14:25 XFER Seconds: 3 System: x", "short line"});
  // The packed log keeps the name binkley.log, so its compression has to be recognised from the
  // bytes. An empty log gets no warning, as no line was read. value() throws if pzstd gives no
  // result, which fails the test instead of passing over the case.
  const Case cases[] = {
      {"lines but no session", no_session,
       "corvane: warning: binkley.log: 3 lines read, no session found\n"},
      // pzstd's begins with a skippable frame: its lines are counted, not its bytes.
      {"the same lines from pzstd",
       CompressedWith(testing::CompressorNamed("pzstd"), no_session).value(),
       "corvane: warning: binkley.log: 3 lines read, no session found\n"},
      {"an empty log", "", ""},
      {"a log of one session", SessionLines(0), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Site site;
    site.Write("CORVANE.CFG", "CORVANE binkley.log\r\nMSG report.txt\r\n");
    site.Write("binkley.log", c.log);

    const RunResult run = site.Run();

    // The warning is no error: the status stays 0 and the run still reaches its closing line on
    // standard output.
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.standard_error, c.diagnostics);
    EXPECT_TRUE(run.standard_output.ends_with(StatusLine("Corvane complete.")));
  }
}

}  // namespace
}  // namespace corvane
