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

// What a file is to the run, so that a diagnostic can say "the log".
enum class FileRole { None, Configuration, Log, Report, Csv, Header, Footer };

// The file a diagnostic names: the one last being opened (or checked, on a
// dry run), or the log once the scan reads it. The path is as written.
struct FileInWork {
  std::string path_as_written;
  FileRole role = FileRole::None;
  Channel channel = 0;  // 0 while it is not open
  // The line being treated, where the reader counts lines its own way (the
  // configuration); 0 leaves it to the channel's count.
  int line = 0;
};
const FileInWork& CurrentFileInWork();
void NoteLineInWork(int line);

// The file opened on the channel, kept after its close for the diagnostic
// of a failed close; a file with no role when none was opened there.
FileInWork FileOpenedOn(Channel channel);

// The scan reads the log: failures without a file of their own are its.
void ReadingFrom(Channel channel);

// A check made before a file is opened is that file's: its failure names it.
void AboutToOpen(std::string_view path, FileRole role);

// The one way a file the program reads is opened, so that CurrentFileName
// always names it. The log alone is opened with InputFormat::Recognise.
Channel OpenForReading(std::string_view path, FileRole role,
                       InputFormat format = InputFormat::Plain);

// Opens the report (or the CSV) for writing, created under the path as
// written, kept from the guard's files.
Channel OpenForWriting(std::string_view path, FileRole role, const WritingGuard& guard = {});

// A dry run's stand-in for OpenForWriting: raises what the open would, by
// looking at the path and its directory, and creates, cuts or writes
// nothing.
void CheckForWriting(std::string_view path, FileRole role);

// Opens the copy of the report saved at its open, for a header or footer
// that is the report; CurrentFileName names the header or footer.
Channel OpenSavedCopyForReading(const Descriptor& copy, std::string_view path, FileRole role);

}  // namespace corvane
