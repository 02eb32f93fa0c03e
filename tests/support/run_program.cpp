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

[[noreturn]] void ExecInChild(const RunOptions& options, int input, int output, int error) {
  ::dup2(input, 0);
  ::dup2(output, 1);
  ::dup2(error, 2);
  for (int descriptor = 3; descriptor < 1024; ++descriptor) ::close(descriptor);
  if (!options.working_directory.empty() && ::chdir(options.working_directory.c_str()) != 0) {
    ::_exit(120);
  }
  for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value.c_str(), 1);
  if (options.file_size_limit) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{*options.file_size_limit, *options.file_size_limit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (options.open_files_limit) {
    const rlimit limit{*options.open_files_limit, *options.open_files_limit};
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
  ::signal(SIGPIPE, SIG_DFL);  // as a shell would start it
  std::vector<char*> argv;
  std::string program = CORVANE_EXECUTABLE;
  argv.push_back(program.data());
  std::vector<std::string> arguments = options.arguments;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(121);
}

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

// Reads both pipes until the child has closed them.
void Drain(int output, int error, RunResult& result) {
  pollfd fds[2] = {{output, POLLIN, 0}, {error, POLLIN, 0}};
  std::string* targets[2] = {&result.standard_output, &result.standard_error};
  int open_pipes = 0;
  for (const pollfd& fd : fds) open_pipes += fd.fd >= 0 ? 1 : 0;
  char buffer[65536];
  while (open_pipes > 0) {
    if (::poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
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
    output_for_child = ::open(options.standard_output_path->c_str(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  } else {
    if (::pipe(output_pipe) != 0) throw std::runtime_error("pipe failed");
    output_for_child = output_pipe[1];
    if (options.standard_output_closed_pipe) {
      ::close(output_pipe[0]);
      output_pipe[0] = -1;
    }
  }
  const int input = InputDescriptor(options.standard_input);

  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) ExecInChild(options, input, output_for_child, error_pipe[1]);

  ::close(input);
  ::close(output_for_child);
  ::close(error_pipe[1]);
  RunResult result;
  Drain(output_pipe[0], error_pipe[0], result);

  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0) {
  }
  result.peak_rss_kib = usage.ru_maxrss;
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

std::string BannerLines() {
  return "\nCorvane v0.04 - Binkley session report, (c) 2026 the Corvane developers\n\n";
}

}  // namespace corvane::testing
