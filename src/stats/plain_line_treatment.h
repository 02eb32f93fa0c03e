#pragma once

#include <string_view>

#include "stats/session_assembler.h"

namespace corvane {

// The plain form that SessionAssembler::LineRead is tested against: the tag
// test, then the six tests of the kinds in their order on the upper-cased
// message, the figures read by TextToNumber. No shortcut here is shared
// with LineRead.
void TreatLineByTheTable(SessionAssembler& assembler, std::string_view line);

}  // namespace corvane
