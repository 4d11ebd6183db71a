#include "window/pending_reload.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace kalmora {

void TPendingReload::Ask(TReloadReason reason) {
  pending_ = pending_ ? std::max(*pending_, reason) : reason;
  RunWhenNoDialogIsOpen();
}

void TPendingReload::RunWhenNoDialogIsOpen() {
  if (!pending_) return;
  if (QWidget* dialog = QApplication::activeModalWidget()) {
    if (waiting_) return;
    waiting_ = true;
    // Once it has closed (and what closing it started has run), look again:
    // another dialog may be open below it.
    auto again = [this] {
      waiting_ = false;
      QTimer::singleShot(0, this, [this] { RunWhenNoDialogIsOpen(); });
    };
    if (auto* closing = qobject_cast<QDialog*>(dialog))
      connect(closing, &QDialog::finished, this, again, Qt::SingleShotConnection);
    connect(dialog, &QObject::destroyed, this, again, Qt::SingleShotConnection);
    return;
  }
  TReloadReason reason = *pending_;
  pending_.reset();
  if (reason == rrDayTurned)
    emit TurnDay();
  else
    emit FollowFiles();
}

}  // namespace kalmora
