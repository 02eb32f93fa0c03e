#pragma once

#include <string>
#include <string_view>

namespace corvane::testing {

// A fresh directory under /tmp, removed with everything in it at the end of
// its scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // The path of an entry in the directory; nothing is created.
  std::string File(std::string_view name) const;

 private:
  std::string path_;
};

// Replaces the file's contents with exactly these bytes.
void WriteBytes(const std::string& path, std::string_view bytes);
// The file's bytes, exactly as on disk.
std::string ReadBytes(const std::string& path);

}  // namespace corvane::testing
