/*
 * Runs an executable in a forked child with its standard streams redirected, and collects what it
 * wrote, how it ended and its peak memory. RunCorvane opens the descriptors and forks; ExecInChild
 * then turns the options into process state and executes the program. The parent drops its copies
 * of the child's ends, calls while_running, lets Drain read until end of file and only then reaps
 * the child. Reaping before draining could hang, since a child blocked on a full pipe never exits.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace corvane::testing {

namespace {

// Leaves only through execv or _exit, so the copied test process never returns into the test code.
// Failures before the program starts show up as exit status 120 (directory), 121 (exec) or 122
// (user).
[[noreturn]] void ExecInChild(const RunOptions& options, int input, int output, int error) {
  ::dup2(input, 0);
  ::dup2(output, 1);
  ::dup2(error, 2);
  // Comes after the dup2 calls, whose sources are among these descriptors. It also drops the
  // inherited pipe ends, so the program starts with 0, 1 and 2 only in this range.
  for (int descriptor = 3; descriptor < 1024; ++descriptor) ::close(descriptor);
  // The group goes first: once setuid has given up root, setgid to another group would be refused.
  if (options.user && (::setgid(*options.user) != 0 || ::setuid(*options.user) != 0)) {
    ::_exit(122);
  }
  // Runs with the new user's rights, so that user needs search permission on the directory.
  if (!options.working_directory.empty() && ::chdir(options.working_directory.c_str()) != 0) {
    ::_exit(120);
  }
  for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value.c_str(), 1);
  // Soft and hard limit are equal, so an unprivileged program cannot raise it again.
  if (options.file_size_limit) {
    const rlimit limit{*options.file_size_limit, *options.file_size_limit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (options.open_files_limit) {
    const rlimit limit{*options.open_files_limit, *options.open_files_limit};
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
  // As a shell would start it: the program must deal with both itself.
  ::signal(SIGPIPE, SIG_DFL);
  ::signal(SIGXFSZ, SIG_DFL);
  // argv points into program and arguments, so both must stay unchanged until execv. They are
  // copies because execv takes pointers to non-const characters.
  std::vector<char*> argv;
  std::string program = options.program.empty() ? CORVANE_EXECUTABLE : options.program;
  argv.push_back(program.data());
  std::vector<std::string> arguments = options.arguments;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(121);
}

// Puts all the input in an unlinked temporary file, which vanishes with its last descriptor. The
// rewind matters because the child shares the file offset and would otherwise start at the end.
// The caller closes the descriptor.
int InputDescriptor(const std::string& bytes) {
  char name[] = "/tmp/corvane-stdin-XXXXXX";
  const int descriptor = ::mkstemp(name);
  if (descriptor < 0) throw std::runtime_error("mkstemp failed");
  ::unlink(name);
  if (::write(descriptor, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("cannot write standard input");
  }
  ::lseek(descriptor, 0, SEEK_SET);
  return descriptor;
}

// The read end of a pipe in non-blocking mode; a child of its own writes
// the bytes in two halves, 200 ms apart, so the reader finds it empty once.
int NonBlockingInputPipe(const std::string& bytes, pid_t& writer) {
  int ends[2];
  if (::pipe(ends) != 0) throw std::runtime_error("pipe failed");
  writer = ::fork();
  if (writer < 0) throw std::runtime_error("fork failed");
  if (writer == 0) {
    ::close(ends[0]);
    // An odd length puts the extra byte in the second half: 5 bytes go as 2 and then 3.
    const std::size_t half = bytes.size() / 2;
    if (::write(ends[1], bytes.data(), half) != static_cast<ssize_t>(half)) ::_exit(1);
    ::usleep(200000);
    const std::size_t rest = bytes.size() - half;
    if (::write(ends[1], bytes.data() + half, rest) != static_cast<ssize_t>(rest)) ::_exit(1);
    ::_exit(0);
  }
  ::close(ends[1]);
  ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
  // O_NONBLOCK belongs to the open file description, so it still holds after the fork and the dup2
  // onto descriptor 0.
  return ends[0];
}

// Reads both pipes until the child has closed them.
void Drain(int output, int error, RunResult& result) {
  // Both pipes are polled together, so a child filling one is not stuck while the other is
  // awaited. An output of -1 means nothing to capture; poll skips negative descriptors.
  pollfd fds[2] = {{output, POLLIN, 0}, {error, POLLIN, 0}};
  std::string* targets[2] = {&result.standard_output, &result.standard_error};
  int open_pipes = 0;
  for (const pollfd& fd : fds) open_pipes += fd.fd >= 0 ? 1 : 0;
  char buffer[65536];
  while (open_pipes > 0) {
    if (::poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A hang-up sets revents without being asked for; the read below then returns 0 and retires
      // the pipe.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        targets[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
}

}  // namespace

RunResult RunCorvane(const RunOptions& options) {
  int output_pipe[2] = {-1, -1};
  int error_pipe[2];
  if (::pipe(error_pipe) != 0) throw std::runtime_error("pipe failed");
  int output_for_child = -1;
  if (options.standard_output_path) {
    const int mode = options.standard_output_appends ? O_APPEND : O_TRUNC;
    output_for_child =
        ::open(options.standard_output_path->c_str(), O_WRONLY | O_CREAT | mode | O_CLOEXEC, 0644);
  } else {
    if (::pipe(output_pipe) != 0) throw std::runtime_error("pipe failed");
    output_for_child = output_pipe[1];
    // With the read end closed before the fork, no process holds it and the child's first write
    // meets a broken pipe.
    if (options.standard_output_closed_pipe) {
      ::close(output_pipe[0]);
      output_pipe[0] = -1;
    }
  }
  pid_t input_writer = -1;
  const int input = options.standard_input_nonblocking_pipe
                        ? NonBlockingInputPipe(options.standard_input, input_writer)
                        : InputDescriptor(options.standard_input);

  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) ExecInChild(options, input, output_for_child, error_pipe[1]);

  ::close(input);
  ::close(output_for_child);
  ::close(error_pipe[1]);
  // Nothing reads the pipes during this callback, so a child that fills one blocks until it
  // returns.
  if (options.while_running) options.while_running(child);
  RunResult result;
  Drain(output_pipe[0], error_pipe[0], result);
  if (input_writer > 0) ::waitpid(input_writer, nullptr, 0);

  int status = 0;
  rusage usage{};
  // Retries when a signal interrupts the wait. wait4 gives the usage of this child alone, not of
  // the input writer.
  while (::wait4(child, &status, 0, &usage) < 0) {
  }
  result.peak_rss_kib = usage.ru_maxrss;
  // Just one of these two applies; the other field keeps its default.
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

std::string BannerLines() {
  return "\nCorvane v0.04 - Binkley session report, (c) 2026 the Corvane developers\n\n";
}

}  // namespace corvane::testing
