#include "window/folder_watcher.h"

#include <QFile>

#include "writing/working_folder.h"

namespace kalmora {
namespace {

// A burst (an editor's temporary, rename and attributes; an add's lock,
// temporary and rename) settles within this; a reload still follows well
// within a second of the first change.
constexpr int kQuietMs = 150;
constexpr int kLongestMs = 600;

bool operator==(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

QString PathOf(const std::string& path) { return QFile::decodeName(path.c_str()); }

}  // namespace

bool TFolderWatcher::TIdentity::operator==(const TIdentity& other) const {
  return exists == other.exists && device == other.device && inode == other.inode &&
         size == other.size && modified == other.modified && changed == other.changed;
}

TFolderWatcher::TFolderWatcher(const std::string& folder, std::vector<std::string> names,
                               QObject* parent)
    : QObject(parent), folder_(folder), names_(std::move(names)) {
  quiet_.setSingleShot(true);
  quiet_.setInterval(kQuietMs);
  longest_.setSingleShot(true);
  longest_.setInterval(kLongestMs);
  connect(&quiet_, &QTimer::timeout, this, [this] { Settled(); });
  connect(&longest_, &QTimer::timeout, this, [this] { Settled(); });
  // The folder tells of renames, new and removed files; the files of
  // changes in place, which leave the folder as it was.
  watch_.addPath(PathOf(folder_));
  WatchFiles();
  connect(&watch_, &QFileSystemWatcher::directoryChanged, this, [this] { Stirred(); });
  connect(&watch_, &QFileSystemWatcher::fileChanged, this, [this] { Stirred(); });
  Snapshot();
}

void TFolderWatcher::Snapshot() { shown_ = Identities(); }

void TFolderWatcher::TakeIfCreated(const std::string& name) {
  std::vector<TIdentity> now = Identities();
  for (std::size_t file = 0; file < names_.size(); ++file)
    if (names_[file] == name && !shown_[file].exists && now[file].exists) shown_[file] = now[file];
}

void TFolderWatcher::Stirred() {
  quiet_.start();
  if (!longest_.isActive()) longest_.start();
}

void TFolderWatcher::Settled() {
  quiet_.stop();
  longest_.stop();
  // A file replaced by a rename is a new file, whose watch ends with the old one.
  WatchFiles();
  std::vector<TIdentity> now = Identities();
  if (now == shown_) return;
  shown_ = std::move(now);
  emit FilesChanged();
}

void TFolderWatcher::WatchFiles() {
  QStringList watched = watch_.files();
  for (const std::string& name : names_) {
    QString path = PathOf(InFolder(folder_, name));
    if (!watched.contains(path) && QFile::exists(path)) watch_.addPath(path);
  }
}

std::vector<TFolderWatcher::TIdentity> TFolderWatcher::Identities() const {
  std::vector<TIdentity> identities;
  for (const std::string& name : names_) {
    struct stat status {};
    TIdentity identity;
    if (::stat(InFolder(folder_, name).c_str(), &status) == 0)
      identity = {.exists = true,
                  .device = status.st_dev,
                  .inode = status.st_ino,
                  .size = status.st_size,
                  .modified = status.st_mtim,
                  .changed = status.st_ctim};
    identities.push_back(identity);
  }
  return identities;
}

}  // namespace kalmora
