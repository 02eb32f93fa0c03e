#include "io/text_file.h"

#include <array>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "io/compressed_source.h"
#include "io/console.h"
#include "io/file_errors.h"
#include "io/line_reader.h"
#include "io/opening.h"
#include "io/paths.h"
#include "io/report_writer.h"
#include "io/saved_copy.h"
#include "text/runtime_error.h"

namespace corvane {

namespace {

// An open file on its channel: a reader or a writer, never both.
struct TextFile {
  std::string full_path;
  // A second open for writing is refused when it names the same device and
  // inode; files without one are compared by full path.
  std::optional<FileIdentity> identity;
  std::optional<LineReader> reader;
  std::optional<ReportWriter> writer;
};

// The program-wide table of open files, indexed by channel.
std::array<std::unique_ptr<TextFile>, kLastChannel + 1> open_files;

bool IsValidChannel(Channel channel) { return channel >= kFirstChannel && channel <= kLastChannel; }

std::unique_ptr<TextFile>& SlotOf(Channel channel) {
  return open_files[static_cast<std::size_t>(channel)];
}

TextFile& OpenFileOn(Channel channel) {
  if (!IsValidChannel(channel) || !SlotOf(channel)) {
    throw RuntimeError(ErrorCode::BadFileNameOrChannel);
  }
  return *SlotOf(channel);
}

LineReader& ReaderOn(Channel channel) {
  TextFile& file = OpenFileOn(channel);
  if (!file.reader) throw RuntimeError(ErrorCode::BadFileMode);
  return *file.reader;
}

ReportWriter& WriterOn(Channel channel) {
  TextFile& file = OpenFileOn(channel);
  if (!file.writer) throw RuntimeError(ErrorCode::BadFileMode);
  return *file.writer;
}

// Told by the file's device and inode, else its path; the error names the
// open file, so the diagnostic can say which it is.
void RequireNotOpenElsewhere(const std::string& full_path,
                             const std::optional<FileIdentity>& identity,
                             const WritingGuard& guard) {
  for (Channel channel = kFirstChannel; channel <= kLastChannel; ++channel) {
    const std::unique_ptr<TextFile>& file = SlotOf(channel);
    if (!file) continue;
    const bool same = identity ? file->identity == identity : file->full_path == full_path;
    if (same) {
      throw RuntimeError(ErrorCode::FileAlreadyOpen,
                         {.reason = FailureReason::SameFileAsOpenFile, .channel = channel});
    }
  }
  for (const WritingGuard::Input& input : guard.inputs) {
    if (NamesTheFile(input.path, full_path, identity)) {
      throw RuntimeError(ErrorCode::FileAlreadyOpen, {.reason = input.reason});
    }
  }
}

// What the file is decides, never its path: a regular file is cut, a
// device, pipe or FIFO never. Standard output stays uncut even when it is a
// regular file, which the caller may be appending to.
CutRule CutRuleFor(const OpenedFile& opened) {
  const bool cut = opened.stream == StandardStream::None && S_ISREG(opened.status.st_mode);
  return cut ? CutRule::CutAtFirstWriteOut : CutRule::NeverCut;
}

void RaiseWriteFailure(Channel channel, int error) {
  const ErrorCode code = WriteFailureCode(error);
  // A full disk closes the file: it keeps what the disk took, or the old
  // contents when they were saved.
  if (code == ErrorCode::DiskFull) {
    static_cast<void>(SlotOf(channel)->writer->PutBackOldContents());
    SlotOf(channel).reset();
  }
  throw RuntimeError(code, {.system_error = error, .channel = channel});
}

void CloseChannel(Channel channel) {
  // Taken out of the table first: the channel is free whatever happens below.
  const std::unique_ptr<TextFile> file = std::move(SlotOf(channel));
  if (!file || !file->writer) return;
  if (const int error = file->writer->Close()) {
    throw RuntimeError(WriteFailureCode(error), {.system_error = error, .channel = channel});
  }
}

}  // namespace

Channel NextFreeChannel() {
  Channel channel = kFirstChannel;
  // Past the last channel when all are taken; an open on it then raises 52.
  while (channel <= kLastChannel && SlotOf(channel)) ++channel;
  return channel;
}

void OpenTextFile(std::string_view path, Channel channel, OpenMode mode, InputFormat format) {
  if (mode == OpenMode::Writing) {
    OpenTextFileForWriting(path, channel, {});
    return;
  }
  const ResolvedPath resolved = ResolvePath(path);
  if (resolved.device == PathDevice::Screen) {
    throw RuntimeError(ErrorCode::DeviceUnavailable, {.reason = FailureReason::DeviceNotThatWay});
  }
  if (!IsValidChannel(channel)) throw RuntimeError(ErrorCode::BadFileNameOrChannel);
  if (SlotOf(channel)) throw RuntimeError(ErrorCode::FileAlreadyOpen);

  std::unique_ptr<TextFile> file(new (std::nothrow) TextFile);
  if (!file) throw RuntimeError(ErrorCode::OutOfBufferMemory);
  OpenedFile opened = OpenResolvedPath(resolved, mode);
  file->full_path = resolved.full_path;
  file->identity = RegularFileIdentity(opened.status);
  const LineEnds ends =
      format == InputFormat::Recognise ? LineEnds::ChosenAtStart : LineEnds::CarriageReturn;
  file->reader.emplace(SourceFor(std::move(opened.descriptor), format), ends);
  SlotOf(channel) = std::move(file);
}

void OpenTextFileForWriting(std::string_view path, Channel channel, const WritingGuard& guard) {
  const ResolvedPath resolved = ResolvePath(path);
  if (resolved.device == PathDevice::Keyboard) {
    throw RuntimeError(ErrorCode::DeviceUnavailable, {.reason = FailureReason::DeviceNotThatWay});
  }
  if (!IsValidChannel(channel)) throw RuntimeError(ErrorCode::BadFileNameOrChannel);
  if (SlotOf(channel)) throw RuntimeError(ErrorCode::FileAlreadyOpen);

  std::unique_ptr<TextFile> file(new (std::nothrow) TextFile);
  if (!file) throw RuntimeError(ErrorCode::OutOfBufferMemory);
  OpenedFile opened = OpenResolvedPath(resolved, OpenMode::Writing);
  file->full_path = resolved.full_path;
  file->identity = RegularFileIdentity(opened.status);
  // Until the file is in the table, a failure closes it uncut.
  RequireNotOpenElsewhere(file->full_path, file->identity, guard);
  std::optional<Descriptor> old_contents;
  if (guard.saves_old_contents && file->identity) {
    old_contents = SaveCopyOf(opened.descriptor, resolved.system_path);
  }
  file->writer.emplace(std::move(opened.descriptor), CutRuleFor(opened));
  if (old_contents) file->writer->KeepOldContents(std::move(*old_contents));

  SlotOf(channel) = std::move(file);
  // The report goes where the console went, so the console moves aside.
  if (opened.stream == StandardStream::Output) MoveConsoleToStandardError();
}

void CheckTextFileForWriting(std::string_view path) {
  const ResolvedPath resolved = ResolvePath(path);
  if (resolved.device == PathDevice::Keyboard) {
    throw RuntimeError(ErrorCode::DeviceUnavailable, {.reason = FailureReason::DeviceNotThatWay});
  }
  RequireNotOpenElsewhere(resolved.full_path, IdentityBeforeOpen(resolved), {});
  CheckResolvedPathForWriting(resolved);
}

const Descriptor* OldContentsOf(Channel channel) {
  const std::optional<Descriptor>& old_contents = WriterOn(channel).OldContents();
  return old_contents ? &*old_contents : nullptr;
}

void PutBackOldContents() {
  for (Channel channel = kFirstChannel; channel <= kLastChannel; ++channel) {
    std::unique_ptr<TextFile>& slot = SlotOf(channel);
    if (!slot || !slot->writer || !slot->writer->OldContents()) continue;
    // Taken out of the table first: the channel is free whatever happens.
    const std::unique_ptr<TextFile> file = std::move(slot);
    if (const int error = file->writer->PutBackOldContents()) {
      throw RuntimeError(WriteFailureCode(error), {.system_error = error, .channel = channel});
    }
  }
}

void OpenCopyForReading(const Descriptor& copy, std::string_view path, Channel channel) {
  if (!IsValidChannel(channel)) throw RuntimeError(ErrorCode::BadFileNameOrChannel);
  if (SlotOf(channel)) throw RuntimeError(ErrorCode::FileAlreadyOpen);
  auto file = std::make_unique<TextFile>();
  file->full_path = ResolvePath(path).full_path;
  Descriptor own = ReadingFromStart(copy);
  file->reader.emplace(std::make_unique<DescriptorSource>(std::move(own)));
  SlotOf(channel) = std::move(file);
}

bool AtEndOfFile(Channel channel) { return ReaderOn(channel).AtEnd(); }

std::string ReadLine(Channel channel) {
  std::string line;
  ReadLineInto(channel, line);
  return line;
}

void ReadLineInto(Channel channel, std::string& line) { ReaderOn(channel).GatherLine(line); }

void ReadEveryLine(Channel channel, LineVisitor& visitor) {
  // The lines of the loop of AtEndOfFile and ReadLine, most of them handed
  // out where they stand in the block.
  ReaderOn(channel).ForEachLine(visitor);
}

std::uint64_t LinesRead(Channel channel) {
  if (!IsValidChannel(channel) || !SlotOf(channel) || !SlotOf(channel)->reader) return 0;
  return SlotOf(channel)->reader->LinesRead();
}

void WriteText(Channel channel, std::string_view text) {
  if (const int error = WriterOn(channel).Put(text)) RaiseWriteFailure(channel, error);
}

void WriteLine(Channel channel, std::string_view text) {
  ReportWriter& writer = WriterOn(channel);
  int error = writer.Put(text);
  if (error == 0) error = writer.Put("\r\n");
  if (error != 0) RaiseWriteFailure(channel, error);
}

void CloseChannels(std::initializer_list<Channel> channels) {
  for (const Channel channel : channels) {
    if (IsValidChannel(channel)) CloseChannel(channel);
  }
}

void CloseAllFiles() {
  for (Channel channel = kFirstChannel; channel <= kLastChannel; ++channel) {
    CloseChannel(channel);
  }
}

}  // namespace corvane
