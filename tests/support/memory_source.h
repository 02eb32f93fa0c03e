#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "io/block_source.h"

namespace corvane::testing {

// Bytes held in memory, handed out at most chunk bytes at a time, so that
// every place a block can end is reached without a file of 64 KiB.
class MemorySource : public BlockSource {
 public:
  MemorySource(std::string_view bytes, std::size_t chunk) : bytes_(bytes), chunk_(chunk) {}

  std::size_t ReadBlock(char* into, std::size_t capacity) override {
    const std::size_t count = std::min({capacity, chunk_, bytes_.size() - position_});
    std::memcpy(into, bytes_.data() + position_, count);
    position_ += count;
    return count;
  }

 private:
  std::string bytes_;
  std::size_t chunk_;
  std::size_t position_ = 0;
};

}  // namespace corvane::testing
