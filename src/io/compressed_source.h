#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "io/block_source.h"
#include "io/compression.h"
#include "io/input_format.h"

namespace corvane {

// A log's bytes from a pipe or terminal, whose first bytes can only be
// looked at by reading them: decompressed when they show a compression,
// else handed out exactly as they come, the first block included.
class RecognisingSource : public BlockSource {
 public:
  explicit RecognisingSource(std::unique_ptr<BlockSource> raw) : raw_(std::move(raw)) {}
  std::size_t ReadBlock(char* into, std::size_t capacity) override;

 private:
  std::size_t ReadFirstBlock(char* into, std::size_t capacity);

  std::unique_ptr<BlockSource> raw_;
  // Set once the first bytes showed a compression; it owns raw_ from then.
  std::unique_ptr<BlockSource> decoder_;
  bool recognised_ = false;
};

// The source a file opened for reading is read through. A log that is a
// file is looked at where it stands; a plain one gets the descriptor's own
// source, as every other file does.
std::unique_ptr<BlockSource> SourceFor(Descriptor descriptor, InputFormat format);

}  // namespace corvane
