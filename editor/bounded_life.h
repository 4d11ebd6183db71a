#pragma once

#include <signal.h>
#include <unistd.h>

namespace kalmora {

// Ends the helper by SIGALRM after `seconds`, whatever it inherits: SIGALRM
// ignored, or blocked, would let it run on. Shared by the GIO helpers
// (kalmora-editor, kalmora-notify).
inline void BoundLife(unsigned seconds) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  ::sigaction(SIGALRM, &action, nullptr);
  sigset_t alarm;
  ::sigemptyset(&alarm);
  ::sigaddset(&alarm, SIGALRM);
  ::sigprocmask(SIG_UNBLOCK, &alarm, nullptr);
  ::alarm(seconds);
}

}  // namespace kalmora
