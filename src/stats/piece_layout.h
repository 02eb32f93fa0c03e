#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace corvane {

// The width of the report's table; nothing the totals add is wider.
inline constexpr std::size_t kReportWidth = 67;

// A piece of a totals line and the column, counted from 1, where its last
// character belongs; 0 for a piece that just follows the one before it.
struct LinePiece {
  std::string text;
  std::size_t last_column = 0;
};

// A piece that starts in column 3, where a row's first piece starts.
LinePiece LeadingPiece(std::string text);

// Lays the pieces out, in order, on lines that begin with two blanks and are
// at most kReportWidth long. A piece ends in its column when the line has
// room for it there; further right when the piece before it reaches that
// far (one blank stays between them); on the next line when this one has
// no room left for it. Sums are never cut, so a sum too wide for its
// column moves instead. Trailing blanks are dropped.
std::vector<std::string> LayOutPieces(const std::vector<LinePiece>& pieces);

}  // namespace corvane
