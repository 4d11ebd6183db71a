#include "cli/notify_timer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace kalmora {
namespace {

// systemctl asks the user's manager over its bus, which may not answer.
constexpr unsigned kSystemctlSeconds = 15;

}  // namespace

std::string SwitchNotifyTimer(bool enable) {
  const char* argv[] = {"systemctl", "--user",  enable ? "enable" : "disable",
                        "--now",     "--quiet", "kalmora-notify.timer",
                        nullptr};
  pid_t child = ::fork();
  if (child < 0) return "systemctl nelze spustit";
  if (child == 0) {
    // The alarm stays set across exec: it bounds systemctl itself.
    ::signal(SIGALRM, SIG_DFL);
    ::alarm(kSystemctlSeconds);
    ::execvp(argv[0], const_cast<char* const*>(argv));
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return "systemd tu není (chybí systemctl)";
  if (WIFSIGNALED(status))
    return "systemctl --user neodpověděl do " + std::to_string(kSystemctlSeconds) + " s";
  return "systemd zde není správcem vašeho sezení (systemctl --user skončil chybou)";
}

}  // namespace kalmora
