#include "window/desktop_editor.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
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

// Starts a program and does not wait for it: a child starts it as a
// grandchild and ends at once, so that it belongs to no one and leaves no
// zombie behind. Between fork and exec only async-signal-safe calls are
// made; everything else is ready before.
bool StartDetached(const std::string& program, const std::vector<std::string>& arguments) {
  if (::access(program.c_str(), X_OK) != 0) return false;
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::setsid();
    if (::fork() == 0) {
      ::execve(program.c_str(), argv.data(), environ);
      ::_exit(127);
    }
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace

bool OpenInTextEditor(const std::string& path) {
  std::string helper = EditorHelper();
  return StartDetached(helper, {helper, path});
}

}  // namespace kalmora
