#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "io/descriptor.h"
#include "io/input_format.h"
#include "io/open_mode.h"
#include "text/runtime_error.h"

namespace corvane {

using Channel = std::int16_t;
inline constexpr Channel kFirstChannel = 1;
inline constexpr Channel kLastChannel = 255;

// The lowest channel no open file uses; reserves nothing.
Channel NextFreeChannel();

// A file opened for reading with InputFormat::Recognise is decompressed
// when its first bytes show a compression, and its first 64 KiB choose its
// line ends.
void OpenTextFile(std::string_view path, Channel channel, OpenMode mode,
                  InputFormat format = InputFormat::Plain);

// What a file opened for writing is kept from, beyond the files open now.
struct WritingGuard {
  // A file the run reads that is not open now, and why it may not be this
  // one (a diagnostic says which it is).
  struct Input {
    std::string path;
    FailureReason reason;
  };
  // The configuration, a header or footer: the file may be none of them
  // (55). It is told by the descriptor just opened, so nothing can be
  // swapped in between.
  std::vector<Input> inputs;
  // A header or footer is this file: a copy of its old contents is saved
  // at the open, for them to read, and put back by a run that fails.
  bool saves_old_contents = false;
};

// OpenTextFile for Writing, with the guard.
void OpenTextFileForWriting(std::string_view path, Channel channel, const WritingGuard& guard);

// Raises what OpenTextFile for writing would, without opening anything.
void CheckTextFileForWriting(std::string_view path);

// The copy of the old contents saved at the open for writing, if any.
const Descriptor* OldContentsOf(Channel channel);

// For the error trap, before CloseAllFiles: every file whose old contents
// were saved gets them back, what the run wrote into it dropped, and is
// closed. The run failed before its new contents were whole.
void PutBackOldContents();

// Opens a saved copy (see saved_copy.h) for reading, from its first byte;
// the path is the file it was saved from.
void OpenCopyForReading(const Descriptor& copy, std::string_view path, Channel channel);

// True when the next ReadLine would find no byte at all.
bool AtEndOfFile(Channel channel);

// The next line without its line end: CR or CR LF ends a line, LF never
// does (unless a log's start chose so), NUL is dropped and byte 26 ends
// the data.
std::string ReadLine(Channel channel);

// ReadLine into a caller's buffer, so a loop over a log allocates nothing
// per line.
void ReadLineInto(Channel channel, std::string& line);

// Receives the lines of a file one by one.
class LineVisitor {
 public:
  virtual ~LineVisitor() = default;
  // The line is valid for the call only.
  virtual void LineRead(std::string_view line) = 0;
};

// Hands every line from here to the end to the visitor: the loop of
// AtEndOfFile and ReadLine, for a caller that reads a whole file.
void ReadEveryLine(Channel channel, LineVisitor& visitor);

// The lines read so far on a channel open for reading (0 for any other): the
// number of the line being treated while a visitor has one.
std::uint64_t LinesRead(Channel channel);

void WriteText(Channel channel, std::string_view text);
// Ends the line with CR LF.
void WriteLine(Channel channel, std::string_view text);

// Channels that are not open are passed over.
void CloseChannels(std::initializer_list<Channel> channels);
void CloseAllFiles();

}  // namespace corvane
