#pragma once

#include <string>
#include <string_view>

#include "io/text_file.h"

namespace corvane {

// The name of the file last being opened, upper case as the console shows
// paths; the error trap names it when a file is missing. Only the opens
// below set it. Each takes a path as written, since that is what a file is
// looked up by.
const std::string& CurrentFileName();

// The one way a file the program reads is opened, so that CurrentFileName
// always names it. The log alone is opened with InputFormat::Recognise.
Channel OpenForReading(std::string_view path, InputFormat format = InputFormat::Plain);

// Opens the report or the CSV for writing, created under the path as
// written, kept from the guard's files.
Channel OpenForWriting(std::string_view path, const WritingGuard& guard = {});

// Opens the copy of the report saved at its open, for a header or footer
// that is the report; CurrentFileName names the header or footer.
Channel OpenSavedCopyForReading(const Descriptor& copy, std::string_view path);

}  // namespace corvane
