#include "driver/file_opening.h"

namespace corvane {

namespace {

std::string current_file_name;

}  // namespace

const std::string& CurrentFileName() { return current_file_name; }

Channel OpenForReading(std::string_view path, InputFormat format) {
  current_file_name = path;
  const Channel channel = NextFreeChannel();
  OpenTextFile(path, channel, OpenMode::Reading, format);
  return channel;
}

Channel OpenForWriting(std::string_view shown_path, std::string_view path_as_written) {
  const Channel channel = NextFreeChannel();
  current_file_name = shown_path;
  OpenTextFile(path_as_written, channel, OpenMode::Writing);
  return channel;
}

}  // namespace corvane
