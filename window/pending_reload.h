#pragma once

#include <QObject>
#include <optional>

namespace kalmora {

// Why the window should load its files again: they changed on disk, or the
// day turned (which reloads them too, so it stands for both).
enum TReloadReason { rrFilesChanged, rrDayTurned };

// Holds a reload back while a dialog or an error box is open, so that
// nothing changes under the user's hands, and lets it go once the last one
// has closed; reasons that come meanwhile give one reload.
class TPendingReload : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  void Ask(TReloadReason reason);

 signals:
  void FollowFiles();
  void TurnDay();

 private:
  void RunWhenNoDialogIsOpen();

  std::optional<TReloadReason> pending_;
  bool waiting_ = false;
};

}  // namespace kalmora
