#include "window/folder_watcher.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "people/people_folder.h"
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

// In the working folder, only the contacts folder's own entry counts.
constexpr std::uint32_t kFolderEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_ONLYDIR;
// In the contacts folder and the folders in it: their entries, each
// written or its attributes changed (a chmod makes a card unreadable), and
// the folder itself gone. Reading a card (IN_OPEN, IN_ACCESS) is no event.
constexpr std::uint32_t kPeopleEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                        IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF |
                                        IN_ONLYDIR;

bool IsFolderPath(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

TPeopleFolderWatch::TPeopleFolderWatch(const std::string& folder, const std::string& people,
                                       QObject* parent)
    : QObject(parent), folder_(folder), people_(people), peoplePath_(InFolder(folder, people)) {
  StartWhereThere();
}

// Each inotify instance costs a kernel grace period when it is closed at
// the window's end, so a folder without contacts has none: the files' own
// watch on the working folder tells when the contacts folder is made.
bool TPeopleFolderWatch::StartWhereThere() {
  struct stat status {};
  if (inotify_ >= 0 || ::lstat(peoplePath_.c_str(), &status) != 0) return false;
  // Without inotify (its instances used up) the contacts are read at a
  // Reload only; the window still works.
  inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_ < 0) return false;
  folderWatch_ = ::inotify_add_watch(inotify_, folder_.c_str(), kFolderEvents);
  WatchFolders();
  notifier_ = std::make_unique<QSocketNotifier>(inotify_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
    ReadEvents();
    if (changed_) emit Stirred();
  });
  return true;
}

TPeopleFolderWatch::~TPeopleFolderWatch() {
  notifier_.reset();
  if (inotify_ >= 0) ::close(inotify_);
}

bool TPeopleFolderWatch::TakeChange() {
  if (StartWhereThere()) return true;  // made since the last look
  ReadEvents();
  if (!changed_) return false;
  changed_ = false;
  // A folder made, linked or renamed in is watched from now on; what was
  // written into it before is read by the load that this change brings.
  WatchFolders();
  return true;
}

void TPeopleFolderWatch::Stop() {
  if (inotify_ < 0) return;
  for (int watch : watches_)
    if (watch != folderWatch_) ::inotify_rm_watch(inotify_, watch);
  if (folderWatch_ >= 0) ::inotify_rm_watch(inotify_, folderWatch_);
  watches_.clear();
  folderWatch_ = peopleWatch_ = -1;
}

void TPeopleFolderWatch::ReadEvents() {
  if (inotify_ < 0) return;
  alignas(inotify_event) char events[4096];
  for (;;) {
    ssize_t count = ::read(inotify_, events, sizeof events);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;  // EAGAIN: all read
    for (char* at = events; at < events + count;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (Counts(event->wd, event->mask, event->len ? event->name : "")) changed_ = true;
      at += sizeof(inotify_event) + event->len;
    }
  }
}

bool TPeopleFolderWatch::Counts(int watch, std::uint32_t mask, const char* name) const {
  if (mask & IN_Q_OVERFLOW) return true;  // events lost: any of them may have counted
  if (mask & IN_IGNORED) return false;    // a watch ended (its folder's end has counted)
  if (watch == folderWatch_) return name == people_;
  // A watched folder itself: gone, moved, or made readable or not.
  if (name[0] == '\0') return (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_ATTRIB)) != 0;
  if (IsCardFileName(name)) return true;
  if (watch != peopleWatch_ || name[0] == '.') return false;
  // In the contacts folder, a folder or a link to one, made or gone.
  return (mask & IN_ISDIR) || innerNames_.contains(name) ||
         IsFolderPath(InFolder(peoplePath_, name));
}

// The folders that the reading of the contacts goes into, as it finds them:
// not hidden, not named as a card, a folder or a link to one.
void TPeopleFolderWatch::WatchFolders() {
  std::set<int> watches;
  std::set<std::string> innerNames;
  int people = ::inotify_add_watch(inotify_, peoplePath_.c_str(), kPeopleEvents);
  if (people >= 0) watches.insert(people);
  if (DIR* dir = people >= 0 ? ::opendir(peoplePath_.c_str()) : nullptr) {
    while (dirent* entry = ::readdir(dir)) {
      // Most entries of a vdir kept in lide/ itself are cards: passed by name.
      std::string_view name = entry->d_name;
      if (name[0] == '.' || IsCardFileName(name)) continue;
      std::string path = InFolder(peoplePath_, std::string(name));
      bool mayBeFolder = entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN;
      if (entry->d_type != DT_DIR && !(mayBeFolder && IsFolderPath(path))) continue;
      innerNames.emplace(name);
      if (int watch = ::inotify_add_watch(inotify_, path.c_str(), kPeopleEvents); watch >= 0)
        watches.insert(watch);
    }
    ::closedir(dir);
  }
  // Watches of folders gone or no longer in the contacts folder; the working
  // folder's stays, whatever a link in it leads to.
  for (int watch : watches_)
    if (!watches.contains(watch) && watch != folderWatch_) ::inotify_rm_watch(inotify_, watch);
  peopleWatch_ = people;
  watches_ = std::move(watches);
  innerNames_ = std::move(innerNames);
}

bool TFolderWatcher::TIdentity::operator==(const TIdentity& other) const {
  return exists == other.exists && device == other.device && inode == other.inode &&
         size == other.size && modified == other.modified && changed == other.changed;
}

TFolderWatcher::TFolderWatcher(const std::string& folder, std::vector<std::string> names,
                               const std::string& people, QObject* parent)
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
  if (!people.empty()) {
    people_ = new TPeopleFolderWatch(folder_, people, this);
    connect(people_, &TPeopleFolderWatch::Stirred, this, [this] { Stirred(); });
  }
  Snapshot();
}

void TFolderWatcher::Snapshot() {
  shown_ = Identities();
  if (people_) people_->TakeChange();
}

void TFolderWatcher::TakeIfCreated(const std::string& name) {
  std::vector<TIdentity> now = Identities();
  for (std::size_t file = 0; file < names_.size(); ++file)
    if (names_[file] == name && !shown_[file].exists && now[file].exists) shown_[file] = now[file];
}

void TFolderWatcher::Stop() {
  quiet_.stop();
  longest_.stop();
  QStringList watched = watch_.files() + watch_.directories();
  if (!watched.isEmpty()) watch_.removePaths(watched);
  if (people_) people_->Stop();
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
  bool peopleChanged = people_ && people_->TakeChange();
  std::vector<TIdentity> now = Identities();
  if (now == shown_ && !peopleChanged) return;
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
