#include "people/people_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

#include "people/celebrations.h"
#include "people/contact_cache.h"

namespace kalmora {

bool IsCardFileName(std::string_view name) {
  if (name.size() < 5 || name.front() == '.') return false;
  std::string_view end = name.substr(name.size() - 4);
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return end[0] == '.' && lower(end[1]) == 'v' && lower(end[2]) == 'c' && lower(end[3]) == 'f';
}

namespace {

// A folder's entry, with its name's first eight bytes as a number in their
// order: most of a vdir's names differ in them, so sorting thousands of them
// seldom compares the strings.
struct TFolderEntry {
  TFolderEntry(const char* entryName, unsigned char entryType) : name(entryName), type(entryType) {
    for (std::size_t i = 0; i < 8; ++i)
      head = head << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
  }
  std::string name;
  unsigned char type;  // readdir's d_type: DT_UNKNOWN where the file system does not say
  std::uint64_t head = 0;
};

// The entries of a folder, sorted by name, without "." and "..", nor hidden
// ones (a sync tool's temporaries).
std::vector<TFolderEntry> EntriesIn(DIR* dir) {
  std::vector<TFolderEntry> listed;
  while (dirent* entry = ::readdir(dir))
    if (entry->d_name[0] != '.') listed.emplace_back(entry->d_name, entry->d_type);
  // Sorted as their heads and places, which move at less cost than names.
  struct TPlace {
    std::uint64_t head;
    std::size_t at;
  };
  std::vector<TPlace> order;
  order.reserve(listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i) order.push_back({listed[i].head, i});
  std::sort(order.begin(), order.end(), [&](const TPlace& a, const TPlace& b) {
    return a.head != b.head ? a.head < b.head : listed[a.at].name < listed[b.at].name;
  });
  // Each entry to its place in turn, along the cycles of the order.
  for (std::size_t start = 0; start < order.size(); ++start) {
    if (order[start].at == start) continue;
    TFolderEntry held = std::move(listed[start]);
    std::size_t to = start;
    while (order[to].at != start) {
      std::size_t from = order[to].at;
      listed[to] = std::move(listed[from]);
      order[to].at = to;
      to = from;
    }
    listed[to] = std::move(held);
    order[to].at = to;
  }
  return listed;
}

void Warn(TCardReading& into, const std::string& file, std::string reason) {
  into.warnings.push_back({file, 0, std::move(reason)});
}

// Room for a file's bytes that the next file reuses (a vdir is thousands of
// small files), never zeroed: every byte used is read first.
class TReadBuffer {
 public:
  char* Room(std::size_t size) {
    if (size > capacity_) {
      room_ = std::make_unique_for_overwrite<char[]>(size);
      capacity_ = size;
    }
    return room_.get();
  }

 private:
  std::unique_ptr<char[]> room_;
  std::size_t capacity_ = 0;
};

// The whole of a regular file, read into `buffer`; false where it could
// not be read as a whole (said in a warning, or not a regular file).
bool ReadCardFile(int folder, const std::string& name, const std::string& path, TReadBuffer& buffer,
                  TCardReading& into) {
  // Not blocking: a pipe named *.vcf must not hold the start.
  int fd = ::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    Warn(into, path, std::string("soubor nelze otevřít: ") + std::strerror(errno));
    return false;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return false;
  }
  auto size = static_cast<std::size_t>(status.st_size);
  if (size > kLargestCardFile) {
    ::close(fd);
    Warn(into, path, "soubor je větší než 64 MiB");
    return false;
  }
  // One byte more than the file has, so that its end is seen at once; a
  // file that grows meanwhile is read as far as its size was.
  char* room = buffer.Room(size + 1);
  std::size_t filled = 0;
  while (filled < size + 1) {
    ssize_t count = ::read(fd, room + filled, size + 1 - filled);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      ::close(fd);
      Warn(into, path, std::string("soubor nelze přečíst: ") + std::strerror(errno));
      return false;
    }
    filled += static_cast<std::size_t>(count);
    // A regular file reads short only at its end: no read more to see it.
    if (count == 0 || filled < size + 1) break;
  }
  ::close(fd);
  ReadCards(std::string_view(room, std::min(filled, size)), path, into, kMostContacts);
  return true;
}

// What one card file gave, and whether the cache may keep it.
struct TCardFileRead {
  TCardReading reading;
  const TCachedCardFile* cached = nullptr;  // where the cache held the file as it is
  TCardFileIdentity identity;
  bool cacheable = false;
  // Those a sieve passed over too.
  std::size_t ContactsInFile() const {
    return cached ? cached->encoded.count : reading.contacts.size();
  }
};

// One stat for a file of the cache's (the entry's own where readdir says it
// is a regular file, else what a link leads to), read only where changed.
TCardFileRead ReadOrRecall(int folder, const TFolderEntry& entry, const std::string& path,
                           const std::string& inCache, const TContactCache& cache,
                           const TContactSieve* sieve, std::size_t& hint, TReadBuffer& buffer) {
  TCardFileRead read;
  struct stat status {};
  int follow = entry.type == DT_REG ? AT_SYMLINK_NOFOLLOW : 0;
  if (::fstatat(folder, entry.name.c_str(), &status, follow) != 0) {
    Warn(read.reading, path, std::string("soubor nelze otevřít: ") + std::strerror(errno));
    return read;
  }
  if (!S_ISREG(status.st_mode)) return read;  // a pipe, a device: passed over unopened
  read.identity = CardFileIdentity(status);
  if (const TCachedCardFile* cached = cache.Find(inCache, read.identity, hint)) {
    read.cached = cached;
    read.reading.contacts = cached->Contacts(sieve);
    for (const TCachedWarning& warning : cached->warnings)
      read.reading.warnings.push_back({path, warning.line, warning.reason});
    read.cacheable = true;
    return read;
  }
  read.cacheable = ReadCardFile(folder, entry.name, path, buffer, read.reading);
  return read;
}

bool IsFolder(int folder, const TFolderEntry& entry) {
  if (entry.type == DT_DIR) return true;
  if (entry.type != DT_LNK && entry.type != DT_UNKNOWN) return false;
  struct stat status {};
  return ::fstatat(folder, entry.name.c_str(), &status, 0) == 0 && S_ISDIR(status.st_mode);
}

// A vdir is thousands of small files, most of a start's time in opening and
// reading them: a large folder's files are read by a few threads at once,
// each file into a reading of its own, taken in order of the names after.
constexpr std::size_t kFilesForAnotherReader = 512;
constexpr std::size_t kMostReaders = 8;

std::vector<TCardFileRead> ReadEachCardFile(int folder, const std::string& path,
                                            const std::string& inCache,
                                            const std::vector<TFolderEntry>& entries,
                                            const TContactCache& cache,
                                            const TContactSieve* sieve) {
  std::vector<TCardFileRead> reads(entries.size());
  auto readSlice = [&](std::size_t from, std::size_t to) {
    TReadBuffer buffer;
    // The paths of each file in strings kept for the next: no allocation a file.
    std::string filePath = path + "/", key = inCache;
    std::size_t hint = 0;
    for (std::size_t i = from; i < to; ++i) {
      if (!IsCardFileName(entries[i].name)) continue;
      filePath.resize(path.size() + 1);
      filePath += entries[i].name;
      key.resize(inCache.size());
      key += entries[i].name;
      reads[i] = ReadOrRecall(folder, entries[i], filePath, key, cache, sieve, hint, buffer);
    }
  };
  std::size_t readers =
      std::clamp<std::size_t>(entries.size() / kFilesForAnotherReader, 1, kMostReaders);
  std::size_t slice = (entries.size() + readers - 1) / readers;
  std::vector<std::future<void>> others;
  for (std::size_t from = slice; from < entries.size(); from += slice) {
    std::size_t to = std::min(entries.size(), from + slice);
    try {
      others.push_back(std::async(std::launch::async, readSlice, from, to));
    } catch (const std::system_error&) {
      readSlice(from, to);  // no thread to be had: read here
    }
  }
  readSlice(0, std::min(entries.size(), slice));
  for (std::future<void>& other : others) other.get();
  return reads;
}

// A card file read anew: its place in the reading, for the cache written
// after (a file the cache held is written as it was).
struct TCachedPlace {
  std::string name;
  TCardFileIdentity identity;
  std::size_t contactsFrom, contactsTo, warningsFrom, warningsTo;
};

struct TPeopleLoad {
  TContactCache& cache;
  const TContactSieve* sieve;
  TCardReading& into;
  std::size_t contactsSeen = 0;  // the sieve's leavings too
  TReadBuffer buffer;
  std::vector<TCachedPlace> places;
  std::vector<const TCachedCardFile*> recalled;
  bool changed = false;
  bool atTheBound = false;
};

void Take(TCardFileRead& read, const std::string& inCache, const std::string& name,
          TPeopleLoad& load) {
  TCardReading& into = load.into;
  std::size_t contactsFrom = into.contacts.size(), warningsFrom = into.warnings.size();
  load.contactsSeen += read.ContactsInFile();
  // An export of thousands is one file: its contacts move in one step.
  if (into.contacts.empty()) into.contacts.reserve(read.reading.contacts.size());
  std::move(read.reading.contacts.begin(), read.reading.contacts.end(),
            std::back_inserter(into.contacts));
  std::move(read.reading.warnings.begin(), read.reading.warnings.end(),
            std::back_inserter(into.warnings));
  if (read.cached) {
    load.recalled.push_back(read.cached);
  } else if (read.cacheable) {
    load.places.push_back({inCache + name, read.identity, contactsFrom, into.contacts.size(),
                           warningsFrom, into.warnings.size()});
  }
}

void ReadCardFiles(int fd, const std::string& path, const std::string& inCache, bool descend,
                   TPeopleLoad& load) {
  DIR* dir = ::fdopendir(fd);
  if (!dir) return static_cast<void>(::close(fd));
  std::vector<TFolderEntry> entries = EntriesIn(dir);
  std::vector<TCardFileRead> reads =
      ReadEachCardFile(fd, path, inCache, entries, load.cache, load.sieve);
  TCardReading& into = load.into;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (load.contactsSeen >= kMostContacts) break;
    const std::string& name = entries[i].name;
    if (IsCardFileName(name)) {
      // A file that takes the contacts to the bound is read again, and
      // those after it, as one reading would stop in it.
      load.atTheBound =
          load.atTheBound || load.contactsSeen + reads[i].ContactsInFile() >= kMostContacts;
      if (load.atTheBound) {
        std::size_t before = into.contacts.size();
        ReadCardFile(fd, name, path + "/" + name, load.buffer, into);
        load.contactsSeen += into.contacts.size() - before;
        continue;
      }
      Take(reads[i], inCache, name, load);
    } else if (descend && IsFolder(fd, entries[i])) {
      std::string folder = path + "/" + name;
      int inner = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (inner >= 0) ReadCardFiles(inner, folder, inCache + name + "/", false, load);
    }
  }
  ::closedir(dir);
}

// The cache again where anything changed: a file read anew, or one gone.
void RewriteCache(const TPeopleLoad& load) {
  if (load.atTheBound || !load.cache.Usable()) return;
  if (load.places.empty() && load.recalled.size() == load.cache.Entries()) return;
  std::vector<TCardFileEntry> entries;
  entries.reserve(load.places.size() + load.recalled.size());
  for (const TCachedCardFile* cached : load.recalled)
    entries.push_back({.name = cached->name,
                       .identity = cached->identity,
                       .contacts = {},
                       .warnings = {},
                       .cached = cached});
  std::span<const TContact> contacts(load.into.contacts);
  std::span<const TCardWarning> warnings(load.into.warnings);
  for (const TCachedPlace& place : load.places)
    entries.push_back(
        {place.name, place.identity,
         contacts.subspan(place.contactsFrom, place.contactsTo - place.contactsFrom),
         warnings.subspan(place.warningsFrom, place.warningsTo - place.warningsFrom)});
  load.cache.Write(entries);
}

}  // namespace

TCardReading ReadPeopleFolder(const std::string& folder, const std::string& cacheFolder,
                              const TOnlyOn* onlyOn, std::size_t* contactsSeen) {
  TCardReading reading;
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return reading;  // no folder, no one
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    ::close(fd);
    return reading;
  }
  // Made only where lide/ is there: a load without it pays nothing.
  std::optional<TContactSieve> sieve;
  if (onlyOn) sieve.emplace(onlyOn->nameDays, onlyOn->dates);
  TContactCache cache(cacheFolder, status);
  TPeopleLoad load{.cache = cache,
                   .sieve = sieve ? &*sieve : nullptr,
                   .into = reading,
                   .buffer = {},
                   .places = {},
                   .recalled = {}};
  ReadCardFiles(fd, folder, "", true, load);
  // The bound counts contacts the sieve passed over too: read as a whole.
  if (sieve && load.atTheBound) return ReadPeopleFolder(folder, cacheFolder, nullptr, contactsSeen);
  RewriteCache(load);
  if (load.contactsSeen >= kMostContacts)
    Warn(reading, folder, "kontaktů je víc než 100 000, další se nečtou");
  if (contactsSeen) *contactsSeen = load.contactsSeen;
  return reading;
}

void LoadPeople(const std::string& folder, TLoadedFolder& loaded, const std::string& cacheFolder,
                std::span<const TCalendarDate> onlyOn) {
  TOnlyOn only{loaded.nameDays, onlyOn};
  std::size_t seen = 0;
  TCardReading reading = ReadPeopleFolder(InFolder(folder, kPeopleFolder), cacheFolder,
                                          onlyOn.empty() ? nullptr : &only, &seen);
  loaded.peopleWarnings.clear();
  for (const TCardWarning& warning : reading.warnings)
    loaded.peopleWarnings.push_back(CardWarningText(warning));
  loaded.people =
      seen == 0 ? nullptr : std::make_shared<TCelebrations>(reading.contacts, loaded.nameDays);
}

}  // namespace kalmora
