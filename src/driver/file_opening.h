#pragma once

#include <string>
#include <string_view>

#include "io/text_file.h"

namespace corvane {

// The name of the file last being opened; the error trap names it when a
// file is missing. Only the two opens below set it.
const std::string& CurrentFileName();

// The one way a file the program reads is opened, so that CurrentFileName
// always names it. The log alone is opened with InputFormat::Recognise.
Channel OpenForReading(std::string_view path, InputFormat format = InputFormat::Plain);

// Opens the report. CurrentFileName is the path as shown; the file is
// opened, or created, under the path as written.
Channel OpenForWriting(std::string_view shown_path, std::string_view path_as_written);

}  // namespace corvane
