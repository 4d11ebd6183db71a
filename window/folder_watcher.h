#pragma once

#include <sys/stat.h>

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <string>
#include <vector>

namespace kalmora {

// Tells when one of the named files of a folder was changed on disk: saved
// in place, replaced by a rename (as editors and sync tools save), created
// or removed. A burst of changes is told once, after a short quiet spell.
// Other files of the folder (temporaries, locks) never count, nor does a
// change already there at the last Snapshot.
class TFolderWatcher : public QObject {
  Q_OBJECT

 public:
  TFolderWatcher(const std::string& folder, std::vector<std::string> names,
                 QObject* parent = nullptr);

  // The files as they are now are the ones the window shows; taken before a
  // load reads them, so that a change during the load still counts.
  void Snapshot();
  // The file `name`, missing at the Snapshot and there now, was written by
  // the load itself (a missing settings file is), which is no change.
  void TakeIfCreated(const std::string& name);

 signals:
  void FilesChanged();

 private:
  struct TIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    bool operator==(const TIdentity& other) const;
  };

  void Stirred();
  void Settled();
  void WatchFiles();
  std::vector<TIdentity> Identities() const;

  std::string folder_;
  std::vector<std::string> names_;
  std::vector<TIdentity> shown_;
  QFileSystemWatcher watch_;
  QTimer quiet_;    // restarted by every change
  QTimer longest_;  // bounds the wait under a stream of changes
};

}  // namespace kalmora
