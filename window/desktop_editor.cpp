#include "window/desktop_editor.h"

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <climits>
#include <csignal>
#include <thread>
#include <vector>

extern char** environ;

namespace kalmora {
namespace {

// The helper that starts the editor lies beside the window's program, in
// the build and once installed.
std::string EditorHelper() {
  char self[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  std::string folder = length > 0 ? std::string(self, static_cast<std::size_t>(length)) : "";
  return folder.substr(0, folder.rfind('/') + 1) + "kalmora-editor";
}

// A descriptor that becomes readable when the process ends; -1 where the
// kernel has none (before Linux 5.3).
int ProcessDescriptor(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

TEditorEnd EndOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status) == 0 ? eeStarted : eeNoEditor;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM ? eeNoAnswer : eeNoEditor;
}

// Waits for the child from the event loop: reaps it when its descriptor
// says it has ended, and tells how. Gone with `context`, it tells nothing.
void WatchHelper(pid_t pid, int descriptor, QObject* context,
                 std::function<void(TEditorEnd)> ended) {
  auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, context);
  QObject::connect(notifier, &QObject::destroyed, [descriptor] { ::close(descriptor); });
  QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                   [notifier, pid, ended = std::move(ended)] {
                     int status = 0;
                     pid_t reaped;
                     do reaped = ::waitpid(pid, &status, WNOHANG);
                     while (reaped < 0 && errno == EINTR);
                     if (reaped == 0) return;
                     notifier->setEnabled(false);
                     notifier->deleteLater();
                     TEditorEnd end = reaped == pid ? EndOf(status) : eeStarted;
                     if (end != eeStarted) ended(end);
                   });
}

// Starts a program as a child of its own session. Between fork and exec only
// async-signal-safe calls are made; everything else is ready before.
pid_t Start(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    ::execve(program.c_str(), argv.data(), environ);
    ::_exit(127);
  }
  return child;
}

}  // namespace

bool OpenInTextEditor(const std::string& path, QObject* context,
                      std::function<void(TEditorEnd)> ended) {
  std::string helper = EditorHelper();
  if (::access(helper.c_str(), X_OK) != 0) return false;
  pid_t child = Start(helper, {helper, path});
  if (child < 0) return false;
  int descriptor = ProcessDescriptor(child);
  if (descriptor >= 0) {
    WatchHelper(child, descriptor, context, std::move(ended));
  } else {
    // No way to hear of its end without waiting: a thread reaps it.
    std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
  }
  return true;
}

}  // namespace kalmora
