#pragma once

#include <sys/stat.h>

#include <QFileSystemWatcher>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kalmora {

// Tells of every change that a reading of the contacts folder would see: a
// card file (*.vcf, not hidden) written, added, renamed or removed in it or
// directly in a folder in it or linked from it, such a folder made or
// removed, and the contacts folder itself made or removed. One inotify watch
// a folder and none a file: a folder's watch tells of its files' writes too,
// by name, so that a vdir of thousands of cards costs a handful of watches
// and an editor's swap file beside a card none. Until the contacts folder
// is there, it watches nothing: TakeChange, called when the working folder
// changed, tells of its coming.
class TPeopleFolderWatch : public QObject {
  Q_OBJECT

 public:
  // `folder` is the working folder, `people` the name of its contacts folder.
  TPeopleFolderWatch(const std::string& folder, const std::string& people,
                     QObject* parent = nullptr);
  ~TPeopleFolderWatch() override;

  // Whether a change came since the last call (or since the start), reading
  // what is still waiting; the folders are watched as they are now.
  bool TakeChange();
  // Ends every watch, for the program's end (see TFolderWatcher::Stop).
  void Stop();

 signals:
  void Stirred();

 private:
  bool StartWhereThere();
  void ReadEvents();
  bool Counts(int watch, std::uint32_t mask, const char* name) const;
  void WatchFolders();

  std::string folder_;
  std::string people_;
  std::string peoplePath_;
  int inotify_ = -1;
  int folderWatch_ = -1;  // the working folder, for the contacts folder's own entry
  int peopleWatch_ = -1;
  std::set<int> watches_;             // the contacts folder's and those of the folders in it
  std::set<std::string> innerNames_;  // the folders in it, or links to them
  std::unique_ptr<QSocketNotifier> notifier_;
  bool changed_ = false;
};

// Tells when one of the named files of a folder was changed on disk: saved
// in place, replaced by a rename (as editors and sync tools save), created
// or removed; and, given the name of its contacts folder, when a card in it
// was (as TPeopleFolderWatch says). A burst of changes is told once, after
// a short quiet spell. Other files of the folder (temporaries, locks) never
// count, nor does a change already there at the last Snapshot.
class TFolderWatcher : public QObject {
  Q_OBJECT

 public:
  TFolderWatcher(const std::string& folder, std::vector<std::string> names,
                 const std::string& people = {}, QObject* parent = nullptr);

  // The files as they are now are the ones the window shows; taken before a
  // load reads them, so that a change during the load still counts.
  void Snapshot();
  // The file `name`, missing at the Snapshot and there now, was written by
  // the load itself (a missing settings file is), which is no change.
  void TakeIfCreated(const std::string& name);
  // Ends every watch. Each inotify instance closed with watches left waits
  // for a kernel grace period, a few milliseconds each; the watches ended
  // together at the program's quitting wait for one, while the rest of the
  // window is taken down.
  void Stop();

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
  TPeopleFolderWatch* people_ = nullptr;
  QTimer quiet_;    // restarted by every change
  QTimer longest_;  // bounds the wait under a stream of changes
};

}  // namespace kalmora
