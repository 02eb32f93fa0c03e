#include "text/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/console.h"
#include "text/paths.h"
#include "text/runtime_error.h"
#include "text/text.h"

namespace corvane {

namespace {

constexpr std::size_t kBlockSize = std::size_t{64} * 1024;
constexpr char kEndOfFileMark = '\x1a';

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  Descriptor(Descriptor&& other) noexcept : descriptor_(other.descriptor_) {
    other.descriptor_ = -1;
  }
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }
  ~Descriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }

  int Get() const { return descriptor_; }

  // The errno of a failed close, else 0. Linux frees the descriptor even
  // when close reports EINTR, so that counts as closed.
  int Close() {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    if (::close(descriptor) == 0 || errno == EINTR) return 0;
    return errno;
  }

 private:
  int descriptor_ = -1;
};

struct TextFile {
  OpenMode mode = OpenMode::Reading;
  std::string full_path;
  // Only regular files have one; a second open for writing is refused when
  // it names the same device and inode.
  std::optional<FileIdentity> identity;
  Descriptor descriptor;
  std::unique_ptr<char[]> buffer;
  std::size_t position = 0;
  std::size_t fill = 0;
  bool more_data = true;
  // Writing: the file still holds its old contents until the first block
  // goes out (or the close), when it is cut to length 0.
  bool empty_pending = false;
  bool may_truncate = false;
  // Reading: where a line that cannot be handed out in place is gathered.
  std::string line;
};

// The program-wide table of open files, indexed by channel.
std::array<std::unique_ptr<TextFile>, kLastChannel + 1> open_files;

std::optional<FileIdentity> RegularFileIdentity(const struct stat& status) {
  if (!S_ISREG(status.st_mode)) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

ErrorCode OpenFailureCode(int error, OpenMode mode, bool directories_exist) {
  const bool reading = mode == OpenMode::Reading;
  switch (error) {
    case ENOENT:
      return directories_exist ? ErrorCode::FileNotFound : ErrorCode::PathNotFound;
    case ENOTDIR:
      return ErrorCode::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return ErrorCode::PathFileAccessError;
    case EROFS:
    case ETXTBSY:
    case EAGAIN:  // a mandatory lock or lease held by another program
      return ErrorCode::PermissionDenied;
    case EIO:
      return ErrorCode::DeviceError;
    case ENAMETOOLONG:
    case ELOOP:
      return ErrorCode::BadFileName;
    case ENXIO:
    case ENODEV:
      return ErrorCode::DeviceUnavailable;
    case ENOMEM:
      return ErrorCode::OutOfBufferMemory;
    default:  // EMFILE, ENFILE, ENOSPC, EDQUOT among them
      return reading ? ErrorCode::FileNotFound : ErrorCode::TooManyFiles;
  }
}

ErrorCode ReadFailureCode(int error) {
  switch (error) {
    case EIO:
      return ErrorCode::DeviceError;
    case EAGAIN:
    case EROFS:
    case ETXTBSY:
      return ErrorCode::PermissionDenied;
    default:
      return ErrorCode::PathFileAccessError;
  }
}

ErrorCode WriteFailureCode(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ErrorCode::DiskFull;
    case EAGAIN:
    case EROFS:
    case ETXTBSY:
      return ErrorCode::PermissionDenied;
    // A report written to a pipe or FIFO whose reader has gone: the device
    // on the other end failed, which is not a denied access. SIGPIPE is
    // ignored from the console's start, so this arrives as an errno.
    case EPIPE:
    case EIO:
      return ErrorCode::DeviceError;
    case ENXIO:
    case ENODEV:
      return ErrorCode::DeviceUnavailable;
    default:
      return ErrorCode::PathFileAccessError;
  }
}

int OpenRetrying(const char* path, int flags, mode_t permissions = 0) {
  int descriptor = -1;
  do {
    descriptor = ::open(path, flags, permissions);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

Descriptor OpenDevice(OpenMode mode) {
  // A copy of the standard descriptor, so that closing the channel leaves
  // standard input and output alone.
  const int standard = mode == OpenMode::Reading ? STDIN_FILENO : STDOUT_FILENO;
  const int copy = ::fcntl(standard, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) throw RuntimeError(OpenFailureCode(errno, mode, true));
  return Descriptor(copy);
}

Descriptor OpenDiskFileForReading(const ResolvedPath& resolved) {
  const int descriptor =
      OpenRetrying(resolved.system_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) {
    throw RuntimeError(OpenFailureCode(errno, OpenMode::Reading, resolved.directories_exist));
  }
  return Descriptor(descriptor);
}

Descriptor OpenDiskFileForWriting(const ResolvedPath& resolved) {
  const char* path = resolved.system_path.c_str();
  // Opened without truncation: the old contents stay until the first block
  // goes out.
  int descriptor = OpenRetrying(path, O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0 && errno == ENOENT && resolved.directories_exist) {
    // The lookup kept the missing name as the user spelled it.
    descriptor = OpenRetrying(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (descriptor < 0) throw RuntimeError(OpenFailureCode(errno, OpenMode::Writing, true));
  }
  if (descriptor < 0) {
    throw RuntimeError(OpenFailureCode(errno, OpenMode::Writing, resolved.directories_exist));
  }
  return Descriptor(descriptor);
}

// The identity a new open of the path would have, for the check against
// files already open.
std::optional<FileIdentity> IdentityBeforeOpen(const ResolvedPath& resolved) {
  struct stat status {};
  const int result = resolved.device == PathDevice::None
                         ? ::stat(resolved.system_path.c_str(), &status)
                         : ::fstat(STDOUT_FILENO, &status);
  if (result != 0) return std::nullopt;
  return RegularFileIdentity(status);
}

void RequireNotOpenElsewhere(const ResolvedPath& resolved) {
  const std::optional<FileIdentity> identity = IdentityBeforeOpen(resolved);
  for (const std::unique_ptr<TextFile>& file : open_files) {
    if (!file) continue;
    const bool same = identity ? file->identity == identity : file->full_path == resolved.full_path;
    if (same) throw RuntimeError(ErrorCode::FileAlreadyOpen);
  }
}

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

TextFile& FileForReading(Channel channel) {
  TextFile& file = OpenFileOn(channel);
  if (file.mode != OpenMode::Reading) throw RuntimeError(ErrorCode::BadFileMode);
  return file;
}

TextFile& FileForWriting(Channel channel) {
  TextFile& file = OpenFileOn(channel);
  if (file.mode != OpenMode::Writing) throw RuntimeError(ErrorCode::BadFileMode);
  return file;
}

// --- Reading ---------------------------------------------------------------

// Reads the next block; false once the data has ended.
bool Refill(TextFile& file) {
  if (!file.more_data) return false;
  ssize_t count = 0;
  do {
    count = ::read(file.descriptor.Get(), file.buffer.get(), kBlockSize);
  } while (count < 0 && errno == EINTR);
  if (count < 0) throw RuntimeError(ReadFailureCode(errno));
  file.position = 0;
  file.fill = static_cast<std::size_t>(count);
  if (count == 0) file.more_data = false;
  return count > 0;
}

// The next byte without taking it; -1 at the end of the data. The EOF mark
// ends the data and stays unread.
[[gnu::noinline]] int PeekNextByte(TextFile& file) {
  if (!file.more_data) return -1;
  if (file.position == file.fill && !Refill(file)) return -1;
  const char byte = file.buffer[file.position];
  if (byte == kEndOfFileMark) {
    file.more_data = false;
    return -1;
  }
  return static_cast<unsigned char>(byte);
}

// Asked before every line: the common case, a byte waiting in the buffer,
// stays inline.
inline int PeekByte(TextFile& file) {
  if (file.position < file.fill && file.more_data) {
    const char byte = file.buffer[file.position];
    if (byte != kEndOfFileMark) return static_cast<unsigned char>(byte);
  }
  return PeekNextByte(file);
}

bool IsSpecialByte(char byte) {
  return byte == '\r' || byte == '\n' || byte == '\0' || byte == kEndOfFileMark;
}

// The first CR, LF, NUL or EOF mark in [begin, end), or end. Log lines are
// long runs of ordinary bytes, so this scan is where reading spends its time.
const char* FindSpecialByte(const char* begin, const char* end) {
  const char* at = begin;
#if defined(__SSE2__)
  // All four special bytes are at most 26: one unsigned comparison finds the
  // candidates, and the rare other control byte (a tab) is told apart after.
  const __m128i highest_special = _mm_set1_epi8(kEndOfFileMark);
  while (end - at >= 32) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16));
    const auto first_bits = static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(first, highest_special), first)));
    const auto second_bits = static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(second, highest_special), second)));
    for (std::uint32_t candidates = first_bits | (second_bits << 16); candidates != 0;
         candidates &= candidates - 1) {
      const char* candidate = at + __builtin_ctz(candidates);
      if (IsSpecialByte(*candidate)) return candidate;
    }
    at += 32;
  }
#endif
  while (at < end && !IsSpecialByte(*at)) ++at;
  return at;
}

void AppendToLine(std::string& line, const char* bytes, std::size_t count) {
  // Checked before appending, so an endless line never grows past the limit.
  if (count > static_cast<std::size_t>(kMaxTextLength) - line.size()) {
    throw RuntimeError(ErrorCode::ArgumentOutOfRange);
  }
  line.append(bytes, count);
}

void ReadLineFrom(TextFile& file, std::string& line) {
  line.clear();
  if (PeekByte(file) < 0) throw RuntimeError(ErrorCode::InputPastEnd);
  // A CR right after a LF belongs to the line instead of ending it.
  bool after_line_feed = false;
  for (;;) {
    if (file.position == file.fill && !Refill(file)) return;
    const char* begin = file.buffer.get() + file.position;
    const char* end = file.buffer.get() + file.fill;
    const char* special = FindSpecialByte(begin, end);
    if (special != begin) {
      const auto count = static_cast<std::size_t>(special - begin);
      AppendToLine(line, begin, count);
      file.position += count;
      after_line_feed = false;
      if (special == end) continue;
    }
    switch (*special) {
      case '\0':
        ++file.position;
        after_line_feed = false;
        break;
      case kEndOfFileMark:
        file.more_data = false;
        return;
      case '\n':
        AppendToLine(line, special, 1);
        ++file.position;
        after_line_feed = true;
        break;
      default:  // '\r'
        ++file.position;
        if (after_line_feed) {
          AppendToLine(line, special, 1);
          after_line_feed = false;
          break;
        }
        if (PeekByte(file) == '\n') ++file.position;
        return;
    }
  }
}

// Called once PeekByte has found a byte. The common line lies wholly in the
// buffer and ends with a CR that is not the buffer's last byte; it is handed
// out where it stands, uncopied. Every other line takes the general path
// into the file's own line buffer.
std::string_view ReadLineInPlace(TextFile& file) {
  const char* begin = file.buffer.get() + file.position;
  const char* end = file.buffer.get() + file.fill;
  const char* special = FindSpecialByte(begin, end);
  const auto length = static_cast<std::size_t>(special - begin);
  if (special + 1 < end && *special == '\r' && length <= kMaxTextLength) {
    file.position += length + 1;
    if (special[1] == '\n') ++file.position;
    return {begin, length};
  }
  ReadLineFrom(file, file.line);
  return file.line;
}

// --- Writing ---------------------------------------------------------------

// The errno of the failure, else 0; a write the system takes only in part is
// continued until it reports why it stopped.
int WriteAll(int descriptor, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = ::write(descriptor, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return ENOSPC;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return 0;
}

// Writes the buffer out, first cutting the file to length 0 if that is still
// due. The buffer is emptied even when this fails, so a later close does not
// try the same bytes again. Returns the errno of a failure, else 0.
int WriteOut(TextFile& file) {
  if (file.empty_pending) {
    file.empty_pending = false;
    if (file.may_truncate) {
      int result = 0;
      do {
        result = ::ftruncate(file.descriptor.Get(), 0);
      } while (result != 0 && errno == EINTR);
      if (result != 0) {
        file.fill = 0;
        return errno;
      }
    }
  }
  const int error = WriteAll(file.descriptor.Get(), file.buffer.get(), file.fill);
  file.fill = 0;
  return error;
}

void WriteOutOrRaise(Channel channel, TextFile& file) {
  const int error = WriteOut(file);
  if (error == 0) return;
  const ErrorCode code = WriteFailureCode(error);
  // A full disk closes the file: it keeps what the disk took.
  if (code == ErrorCode::DiskFull) SlotOf(channel).reset();
  throw RuntimeError(code);
}

void PutText(Channel channel, TextFile& file, std::string_view text) {
  while (!text.empty()) {
    const std::size_t count = std::min(kBlockSize - file.fill, text.size());
    std::memcpy(file.buffer.get() + file.fill, text.data(), count);
    file.fill += count;
    text.remove_prefix(count);
    if (file.fill == kBlockSize) WriteOutOrRaise(channel, file);
  }
}

void CloseChannel(Channel channel) {
  // Taken out of the table first: the channel is free whatever happens below.
  const std::unique_ptr<TextFile> file = std::move(SlotOf(channel));
  if (!file) return;
  if (file->mode == OpenMode::Reading) {
    file->descriptor.Close();
    return;
  }
  int error = WriteOut(*file);
  const int close_error = file->descriptor.Close();
  if (error == 0) error = close_error;
  if (error != 0) throw RuntimeError(WriteFailureCode(error));
}

}  // namespace

Channel NextFreeChannel() {
  Channel channel = kFirstChannel;
  // Past the last channel when all are taken; an open on it then raises 52.
  while (channel <= kLastChannel && SlotOf(channel)) ++channel;
  return channel;
}

void OpenTextFile(std::string_view path, Channel channel, OpenMode mode) {
  const ResolvedPath resolved = ResolvePath(path);
  if (resolved.device == PathDevice::Keyboard && mode == OpenMode::Writing) {
    throw RuntimeError(ErrorCode::DeviceUnavailable);
  }
  if (resolved.device == PathDevice::Screen && mode == OpenMode::Reading) {
    throw RuntimeError(ErrorCode::DeviceUnavailable);
  }
  if (!IsValidChannel(channel)) throw RuntimeError(ErrorCode::BadFileNameOrChannel);
  if (SlotOf(channel)) throw RuntimeError(ErrorCode::FileAlreadyOpen);
  if (mode == OpenMode::Writing) RequireNotOpenElsewhere(resolved);

  std::unique_ptr<TextFile> file(new (std::nothrow) TextFile);
  if (!file) throw RuntimeError(ErrorCode::OutOfBufferMemory);
  const bool device = resolved.device != PathDevice::None;
  if (device) {
    file->descriptor = OpenDevice(mode);
  } else if (mode == OpenMode::Reading) {
    file->descriptor = OpenDiskFileForReading(resolved);
  } else {
    file->descriptor = OpenDiskFileForWriting(resolved);
  }

  struct stat status {};
  if (::fstat(file->descriptor.Get(), &status) != 0) {
    throw RuntimeError(OpenFailureCode(errno, mode, true));
  }
  if (S_ISDIR(status.st_mode)) throw RuntimeError(ErrorCode::PathFileAccessError);
  file->mode = mode;
  file->full_path = resolved.full_path;
  file->identity = RegularFileIdentity(status);
  if (mode == OpenMode::Reading) {
    if (S_ISREG(status.st_mode)) {
      ::posix_fadvise(file->descriptor.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }
  } else {
    file->empty_pending = true;
    // Only a regular file named by its path is cut: standard output, a
    // device or a FIFO is written but never truncated, and /dev/stdout may
    // stand for a file the user appends to.
    const bool under_dev = resolved.system_path.starts_with("/dev/");
    file->may_truncate = !device && !under_dev && S_ISREG(status.st_mode);
  }
  file->buffer.reset(new (std::nothrow) char[kBlockSize]);
  if (!file->buffer) throw RuntimeError(ErrorCode::OutOfBufferMemory);

  SlotOf(channel) = std::move(file);
  if (device && mode == OpenMode::Writing) MoveConsoleToStandardError();
}

bool AtEndOfFile(Channel channel) {
  TextFile& file = OpenFileOn(channel);
  if (file.mode != OpenMode::Reading) throw RuntimeError(ErrorCode::BadFileMode);
  return PeekByte(file) < 0;
}

std::string ReadLine(Channel channel) {
  std::string line;
  ReadLineInto(channel, line);
  return line;
}

void ReadLineInto(Channel channel, std::string& line) {
  ReadLineFrom(FileForReading(channel), line);
}

void ReadEveryLine(Channel channel, LineVisitor& visitor) {
  TextFile& file = FileForReading(channel);
  // AtEndOfFile before every line, then the line, as a caller's loop would
  // do; kept here so that the file's state stays at hand.
  while (PeekByte(file) >= 0) visitor.LineRead(ReadLineInPlace(file));
}

void WriteText(Channel channel, std::string_view text) {
  PutText(channel, FileForWriting(channel), text);
}

void WriteLine(Channel channel, std::string_view text) {
  TextFile& file = FileForWriting(channel);
  PutText(channel, file, text);
  PutText(channel, file, "\r\n");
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
