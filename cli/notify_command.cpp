#include "cli/notify_command.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include "cli/date_digits.h"
#include "cli/notice.h"
#include "cli/output_run.h"
#include "cli/rows.h"
#include "files/file_error.h"
#include "userfolder/user_folder.h"

namespace kalmora {
namespace {

// The state of one working folder, named by a digest of its path.
std::string StateFileName(const std::string& folder) {
  return "notified-" + Sha256Hex(folder).substr(0, 16);
}

std::string StateLine(TMoment now, const TNotice& notice) {
  return IsoDate(SplitDate(now)) + " " + Sha256Hex(notice.summary + '\n' + notice.body) + "\n";
}

// Runs the helper and waits for it. It writes "sent" on its standard
// output and closes it once the notification is shown, and then may wait,
// bounded, for the user to ask for the window; `sent` runs at once then.
template <typename Sent>
int RunHelper(const std::vector<std::string>& argv, Sent sent, TTextOut& err) {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) throw TFileError(FileErrorCode(errno));
  pid_t child = ::fork();
  if (child < 0) throw TFileError(FileErrorCode(errno));
  if (child == 0) {
    ::dup2(pipe[1], STDOUT_FILENO);
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
      arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    ::execv(arguments[0], arguments.data());
    std::fprintf(stderr, "kalmora: %s: %s\n", arguments[0], std::strerror(errno));
    ::_exit(1);
  }
  ::close(pipe[1]);
  // The helper bounds its own life, so the pipe ends when it does.
  std::string said;
  char block[64];
  for (ssize_t got; (got = ::read(pipe[0], block, sizeof block)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    said.append(block, static_cast<std::size_t>(got));
  }
  ::close(pipe[0]);
  if (said == "sent\n") sent();
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  err << "kalmora: oznámení nebylo posláno: " << argv[0] << " skončil signálem "
      << std::to_string(WTERMSIG(status)) << '\n';
  return 1;
}

}  // namespace

int RunNotify(const std::string& folder, const TDateConventions& conventions, TMoment now,
              const std::string& helper, const std::vector<std::string>& open, TTextOut& err) {
  std::vector<std::string> lines;
  try {
    TLoadedFolder loaded;
    LoadAll(folder, conventions, now, loaded);
    lines = ComingLines(loaded, now);
  } catch (...) {
    WriteError(std::current_exception(), err);
    return 1;
  }
  if (lines.empty()) return 0;
  TNotice notice = NoticeOf(lines);
  int status = 0;
  try {
    std::string state = StateLine(now, notice);
    std::string name = StateFileName(folder);
    if (ReadStateFile(name) == state) return 0;
    std::vector<std::string> argv{helper, notice.summary, notice.body};
    argv.insert(argv.end(), open.begin(), open.end());
    status = RunHelper(
        argv, [&] { WriteStateFile(name, state); }, err);
  } catch (const TFileError& error) {
    err << "kalmora: " << InCzech(error, "oznámení: ").what() << '\n';
    status = 1;
  }
  err.Flush();
  return status;
}

}  // namespace kalmora
