#pragma once

#include <QObject>
#include <memory>
#include <string>

class QSocketNotifier;
class QWidget;

namespace kalmora {

// One window per working folder and user. The first window of a folder
// listens on a socket of the user's own, $XDG_RUNTIME_DIR/kalmora/window-D-I
// (D and I the folder's device and inode, so that every path to the folder
// meets there); a later start of that folder connects, the window raises
// itself and answers, and the start ends. The folder kalmora/ must be the
// user's alone, and each side checks that the other is the same user, so
// that no other user can take a window over or answer for it. Where none of
// this can be had, or the open window does not answer within a bound, a
// start makes its own window, as every start did before.
class TSingleInstance {
 public:
  enum TStartKind {
    skRaised,  // the folder's open window answered and was raised
    skFirst,   // no window is open: this one is the folder's
    skAlone,   // no rendezvous to be had: a window of its own, unannounced
  };

  // Looks for the open window of `folder` under
  // `runtimeFolder` (the value of XDG_RUNTIME_DIR, null where it is unset),
  // and hands it `activationToken` (XDG_ACTIVATION_TOKEN, which lets it take
  // the focus on Wayland; null for none). Waits for another start or window
  // a few seconds at the most.
  TSingleInstance(const std::string& folder, const char* runtimeFolder,
                  const char* activationToken = nullptr);
  ~TSingleInstance();
  TSingleInstance(const TSingleInstance&) = delete;
  TSingleInstance& operator=(const TSingleInstance&) = delete;

  TStartKind StartKind() const { return kind_; }

  // For the first window, once the application exists: every later start
  // of the folder raises and focuses `window` (or the dialog open over it).
  void Serve(QWidget& window);

 private:
  void Answer(QWidget& window);

  TStartKind kind_ = skAlone;
  int listening_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace kalmora
