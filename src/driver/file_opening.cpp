/*
 * Keeps a record of the file being worked on, so that a failure can be put down to a path and a
 * role. StartWorkOn fills the record before an open is tried; Opened adds the channel and copies
 * the record into a table by channel, from which ReadingFrom brings it back.
 */
#include "driver/file_opening.h"

#include <array>

#include "text/text.h"

namespace corvane {

namespace {

std::string current_file_name;
FileInWork file_in_work;
// Indexed by channel; an entry is replaced when its channel is opened again.
std::array<FileInWork, kLastChannel + 1> files_opened;

// Runs before the open, so a failing open leaves this path as the name shown and channel 0 in the
// record.
void StartWorkOn(std::string_view path, FileRole role) {
  current_file_name = UpperText(path);
  AboutToOpen(path, role);
}

Channel Opened(Channel channel) {
  file_in_work.channel = channel;
  files_opened[static_cast<std::size_t>(channel)] = file_in_work;
  return channel;
}

}  // namespace

const std::string& CurrentFileName() { return current_file_name; }

const FileInWork& CurrentFileInWork() { return file_in_work; }

FileInWork FileOpenedOn(Channel channel) {
  // Keeps the index inside the array.
  if (channel < kFirstChannel || channel > kLastChannel) return {};
  return files_opened[static_cast<std::size_t>(channel)];
}

void NoteLineInWork(int line) { file_in_work.line = line; }

void ReadingFrom(Channel channel) { file_in_work = FileOpenedOn(channel); }

void AboutToOpen(std::string_view path, FileRole role) {
  file_in_work = {std::string(path), role, 0, 0};
}

Channel OpenForReading(std::string_view path, FileRole role, InputFormat format) {
  StartWorkOn(path, role);
  const Channel channel = NextFreeChannel();
  OpenTextFile(path, channel, OpenMode::Reading, format);
  return Opened(channel);
}

Channel OpenForWriting(std::string_view path, FileRole role, const WritingGuard& guard) {
  const Channel channel = NextFreeChannel();
  StartWorkOn(path, role);
  OpenTextFileForWriting(path, channel, guard);
  return Opened(channel);
}

void CheckForWriting(std::string_view path, FileRole role) {
  StartWorkOn(path, role);
  CheckTextFileForWriting(path);
}

Channel OpenSavedCopyForReading(const Descriptor& copy, std::string_view path, FileRole role) {
  StartWorkOn(path, role);
  const Channel channel = NextFreeChannel();
  OpenCopyForReading(copy, path, channel);
  return Opened(channel);
}

}  // namespace corvane
