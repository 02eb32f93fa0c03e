#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace corvane::testing {

using namespace std::string_literals;

struct LineCase {
  std::string name;
  std::string bytes;
  std::vector<std::string> lines;
};

inline void PrintTo(const LineCase& line_case, std::ostream* out) { *out << line_case.name; }

// The line rules as a table of bytes and the lines they give. \032 is
// byte 26, the EOF mark.
inline const LineCase kLineCases[] = {
    {"CrLf", "A\r\nB\r\n", {"A", "B"}},
    {"CrAlone", "A\rB\r", {"A", "B"}},
    {"LastLineWithoutEnd", "A\r\nB", {"A", "B"}},
    {"LfIsNoLineEnd", "A\nB\n", {"A\nB\n"}},
    {"CrAfterLfBelongsToTheLine", "A\n\rB\r\n", {"A\n\rB"}},
    {"SecondLfStartsTheNextLine", "A\r\n\nB\r\n", {"A", "\nB"}},
    {"CrCrLf", "A\r\r\nB\r\n", {"A", "", "B"}},
    {"NulDropped", "A\0B\r\n"s, {"AB"}},
    {"TrailingNulsMakeAnEmptyLine", "A\r\n\0\0"s, {"A", ""}},
    {"EofMarkEndsTheData", "A\r\n\032B\r\n", {"A"}},
    {"EmptyFile", "", {}},
    {"CrAfterLfRun", "A\n\n\rB\r", {"A\n\n\rB"}},
    // Only the one CR right after the line feeds is taken into the line.
    {"SecondCrAfterLfEndsTheLine", "A\n\r\rB\r", {"A\n\r", "B"}},
    // A dropped NUL still stands between the LF and the CR.
    {"NulBetweenLfAndCr", "A\n\0\rB\r"s, {"A\n", "B"}},
    {"LfAfterTheTakenCr", "A\n\r\nB\r", {"A\n\r\nB"}},
    // That LF takes the CR after it into the line as well.
    {"CrAfterTheLfAfterTheTakenCr", "A\n\r\n\rB\r", {"A\n\r\n\rB"}},
    {"EofMarkInALine", "AB\032C\r\n", {"AB"}},
    // The LF after the mark is never seen.
    {"EofMarkAfterCr", "A\r\032\n", {"A"}},
    {"EofMarkFirst", "\032A\r\n", {}},
    {"OnlyNuls", "\0\0"s, {""}},
    {"LoneCr", "\r", {""}},
    {"LoneLf", "\n", {"\n"}},
    {"ControlBytesAndHighBytesKept", "\t\x01\x7f\x80\xfe\xff\r\n", {"\t\x01\x7f\x80\xfe\xff"}},
};

}  // namespace corvane::testing
