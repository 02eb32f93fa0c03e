/*
 * Checks how LayOutPieces places report pieces on lines, through one table of pieces and expected
 * lines. A piece pairs a text with the column it should end in; a 0 there lets it follow the piece
 * before after one blank.
 */
#include "stats/piece_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

std::string Blanks(std::size_t count) { return std::string(count, ' '); }

TEST(LayOutPieces, PiecesEndInTheirColumnsMoveRightOrWrap) {
  struct Case {
    std::string name;
    std::vector<LinePiece> pieces;
    std::vector<std::string> lines;
  };
  // In the first case "18432 " is to end in column 45: 8 characters of heading, 31 blanks and 5
  // digits fill 44 columns, and the piece's own blank is the 45th. A blank that would end a line
  // is not kept, as the third case shows.
  const Case cases[] = {
      {"EndsInItsColumn",
       {LeadingPiece("Total:"), {"18432 ", 45}, {"2048*", 54}},
       {"  Total:" + Blanks(31) + "18432" + Blanks(5) + "2048*"}},
      {"FollowingPiecesKeepOneBlank",
       {LeadingPiece("Total:"), {"3 sessions,", 0}, {"2 in,", 0}},
       {"  Total: 3 sessions, 2 in,"}},
      {"PushedRightByThePieceBefore",
       {LeadingPiece(std::string(40, 'a')), {"123456 ", 45}},
       {"  " + std::string(40, 'a') + " 123456"}},
      {"NoRoomLeftGoesOnTheNextLine",
       {LeadingPiece(std::string(60, 'a')), {"1234567890 ", 67}},
       {"  " + std::string(60, 'a'), Blanks(56) + "1234567890"}},
      {"TheNextLineTakesTheColumnAgain",
       {LeadingPiece(std::string(60, 'a')), {"123456", 45}, {"34", 54}},
       {"  " + std::string(60, 'a'), Blanks(39) + "123456" + Blanks(7) + "34"}},
      {"NoPieces", {}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = LayOutPieces(c.pieces);
    EXPECT_EQ(lines, c.lines) << c.name;
    for (const std::string& line : lines) EXPECT_LE(line.size(), kReportWidth) << c.name;
  }
}

}  // namespace
}  // namespace corvane
