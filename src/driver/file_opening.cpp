#include "driver/file_opening.h"

#include "text/text.h"

namespace corvane {

namespace {

std::string current_file_name;

}  // namespace

const std::string& CurrentFileName() { return current_file_name; }

Channel OpenForReading(std::string_view path, InputFormat format) {
  current_file_name = UpperText(path);
  const Channel channel = NextFreeChannel();
  OpenTextFile(path, channel, OpenMode::Reading, format);
  return channel;
}

Channel OpenForWriting(std::string_view path, const WritingGuard& guard) {
  const Channel channel = NextFreeChannel();
  current_file_name = UpperText(path);
  OpenTextFileForWriting(path, channel, guard);
  return channel;
}

Channel OpenSavedCopyForReading(const Descriptor& copy, std::string_view path) {
  current_file_name = UpperText(path);
  const Channel channel = NextFreeChannel();
  OpenCopyForReading(copy, path, channel);
  return channel;
}

}  // namespace corvane
