#include "stats/piece_layout.h"

#include <algorithm>
#include <utility>

#include "text/text.h"

namespace corvane {

namespace {

// Every line of the report's table begins with two blanks.
constexpr std::size_t kIndent = 2;

}  // namespace

LinePiece LeadingPiece(std::string text) {
  const std::size_t last_column = kIndent + text.size();
  return {std::move(text), last_column};
}

std::vector<std::string> LayOutPieces(const std::vector<LinePiece>& pieces) {
  std::vector<std::string> lines;
  std::string line;
  for (const LinePiece& piece : pieces) {
    // Counted from 0: the column before the piece's first character.
    const std::size_t wanted =
        piece.last_column > piece.text.size() ? piece.last_column - piece.text.size() : 0;
    std::size_t start = std::max(wanted, line.empty() ? kIndent : line.size() + 1);
    if (!line.empty() && start + piece.text.size() > kReportWidth) {
      lines.push_back(TrimRight(line));
      line.clear();
      start = std::max(wanted, kIndent);
    }
    line.resize(start, ' ');
    line += piece.text;
  }
  if (!line.empty()) lines.push_back(TrimRight(line));
  return lines;
}

}  // namespace corvane
