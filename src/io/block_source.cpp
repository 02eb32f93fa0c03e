#include "io/block_source.h"

#include "io/file_errors.h"

namespace corvane {

std::size_t DescriptorSource::ReadBlock(char* into, std::size_t capacity) {
  const ssize_t count = ReadSome(descriptor_.Get(), into, capacity);
  if (count < 0) throw RuntimeError(ReadFailureCode(errno));
  return static_cast<std::size_t>(count);
}

}  // namespace corvane
