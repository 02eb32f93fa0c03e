#pragma once

#include <cstddef>
#include <utility>

#include "io/descriptor.h"

namespace corvane {

// Where a LineReader's blocks come from: a file or device today, and
// anything else that hands out bytes in order.
class BlockSource {
 public:
  virtual ~BlockSource() = default;
  // Up to capacity bytes into the block; 0 once the data has ended. A
  // failure raises its RuntimeError.
  virtual std::size_t ReadBlock(char* into, std::size_t capacity) = 0;
};

// The bytes of an open file, pipe or terminal, as the system hands them out.
class DescriptorSource : public BlockSource {
 public:
  explicit DescriptorSource(Descriptor descriptor) : descriptor_(std::move(descriptor)) {}
  std::size_t ReadBlock(char* into, std::size_t capacity) override;

 private:
  Descriptor descriptor_;
};

}  // namespace corvane
