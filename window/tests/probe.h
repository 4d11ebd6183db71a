#pragma once
// Kalmora's window started as a real process, as a user's start would be, in
// a folder of the test's choice.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace kalmora::testing {

struct TProbe {
  pid_t pid;
  int output;
};

// Starts the probe program in `folder`, with at most `addressSpace` bytes of
// memory when that is given; its standard output and its errors come back
// through a pipe.
inline TProbe StartProbe(const std::string& folder, rlim_t addressSpace = 0) {
  int pipeFds[2];
  EXPECT_EQ(::pipe(pipeFds), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::dup2(pipeFds[1], STDERR_FILENO);
    if (addressSpace > 0) {
      rlimit limit{addressSpace, addressSpace};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    ::close(pipeFds[0]);
    if (::chdir(folder.c_str()) == 0) ::execl(KALMORA_START_PROBE, KALMORA_START_PROBE, nullptr);
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  return {pid, pipeFds[0]};
}

// Waits for the probe; gives its output, and "exit N" after the errors it
// printed when it failed.
inline std::string Finish(const TProbe& probe) {
  std::string output;
  char buffer[256];
  ssize_t got;
  while ((got = ::read(probe.output, buffer, sizeof buffer)) > 0) output.append(buffer, got);
  ::close(probe.output);
  int status = 0;
  ::waitpid(probe.pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return output + "exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return output;
}

}  // namespace kalmora::testing
