#include "people/people_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <iterator>
#include <system_error>
#include <vector>

#include "people/celebrations.h"

namespace kalmora {
namespace {

bool IsCardFileName(const std::string& name) {
  if (name.size() < 5 || name.front() == '.') return false;
  std::string end = name.substr(name.size() - 4);
  std::transform(end.begin(), end.end(), end.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return end == ".vcf";
}

// The names in a folder, sorted, without "." and "..", nor hidden ones
// (a sync tool's temporaries).
std::vector<std::string> NamesIn(DIR* dir) {
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir))
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  std::sort(names.begin(), names.end());
  return names;
}

void Warn(TCardReading& into, const std::string& file, std::string reason) {
  into.warnings.push_back({file, 0, std::move(reason)});
}

// The whole of a regular file into `buffer`, which the next file reuses:
// a vdir is thousands of small files.
void ReadCardFile(int folder, const std::string& name, const std::string& path, std::string& buffer,
                  TCardReading& into) {
  // Not blocking: a pipe named *.vcf must not hold the start.
  int fd = ::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return Warn(into, path, std::string("soubor nelze otevřít: ") + std::strerror(errno));
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return;
  }
  auto size = static_cast<std::size_t>(status.st_size);
  if (size > kLargestCardFile) {
    ::close(fd);
    return Warn(into, path, "soubor je větší než 64 MiB");
  }
  // One byte more than the file has, so that its end is seen at once; a
  // file that grows meanwhile is read as far as its size was.
  buffer.resize(size + 1);
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    ssize_t count = ::read(fd, buffer.data() + filled, buffer.size() - filled);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      ::close(fd);
      return Warn(into, path, std::string("soubor nelze přečíst: ") + std::strerror(errno));
    }
    filled += static_cast<std::size_t>(count);
    // A regular file reads short only at its end: no read more to see it.
    if (count == 0 || filled < buffer.size()) break;
  }
  ::close(fd);
  ReadCards(std::string_view(buffer).substr(0, std::min(filled, size)), path, into, kMostContacts);
}

bool IsFolder(int folder, const std::string& name) {
  struct stat status {};
  return ::fstatat(folder, name.c_str(), &status, 0) == 0 && S_ISDIR(status.st_mode);
}

// A vdir is thousands of small files, most of a start's time in opening and
// reading them: a large folder's files are read by a few threads at once,
// each file into a reading of its own, taken in order of the names after.
constexpr std::size_t kFilesForAnotherReader = 512;
constexpr std::size_t kMostReaders = 8;

std::vector<TCardReading> ReadEachCardFile(int folder, const std::string& path,
                                           const std::vector<std::string>& names) {
  std::vector<TCardReading> readings(names.size());
  auto readSlice = [&](std::size_t from, std::size_t to) {
    std::string buffer;
    for (std::size_t i = from; i < to; ++i)
      if (IsCardFileName(names[i]))
        ReadCardFile(folder, names[i], path + "/" + names[i], buffer, readings[i]);
  };
  std::size_t readers =
      std::clamp<std::size_t>(names.size() / kFilesForAnotherReader, 1, kMostReaders);
  std::size_t slice = (names.size() + readers - 1) / readers;
  std::vector<std::future<void>> others;
  for (std::size_t from = slice; from < names.size(); from += slice) {
    std::size_t to = std::min(names.size(), from + slice);
    try {
      others.push_back(std::async(std::launch::async, readSlice, from, to));
    } catch (const std::system_error&) {
      readSlice(from, to);  // no thread to be had: read here
    }
  }
  readSlice(0, std::min(names.size(), slice));
  for (std::future<void>& other : others) other.get();
  return readings;
}

void ReadCardFiles(const std::string& path, int at, bool descend, std::string& buffer,
                   TCardReading& into) {
  int fd = ::openat(at, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // no folder, no one
  DIR* dir = ::fdopendir(fd);
  if (!dir) return static_cast<void>(::close(fd));
  std::vector<std::string> names = NamesIn(dir);
  std::vector<TCardReading> readings = ReadEachCardFile(fd, path, names);
  bool atTheBound = false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (into.contacts.size() >= kMostContacts) break;
    const std::string& name = names[i];
    if (IsCardFileName(name)) {
      // A file that takes the contacts to the bound is read again, and
      // those after it, as one reading would stop in it.
      atTheBound =
          atTheBound || into.contacts.size() + readings[i].contacts.size() >= kMostContacts;
      if (atTheBound) {
        ReadCardFile(fd, name, path + "/" + name, buffer, into);
        continue;
      }
      std::move(readings[i].contacts.begin(), readings[i].contacts.end(),
                std::back_inserter(into.contacts));
      std::move(readings[i].warnings.begin(), readings[i].warnings.end(),
                std::back_inserter(into.warnings));
    } else if (descend && IsFolder(fd, name)) {
      ReadCardFiles(path + "/" + name, AT_FDCWD, false, buffer, into);
    }
  }
  ::closedir(dir);
}

}  // namespace

TCardReading ReadPeopleFolder(const std::string& folder) {
  TCardReading reading;
  std::string buffer;
  ReadCardFiles(folder, AT_FDCWD, true, buffer, reading);
  if (reading.contacts.size() >= kMostContacts)
    Warn(reading, folder, "kontaktů je víc než 100 000, další se nečtou");
  return reading;
}

void LoadPeople(const std::string& folder, TLoadedFolder& loaded) {
  TCardReading reading = ReadPeopleFolder(InFolder(folder, kPeopleFolder));
  loaded.peopleWarnings.clear();
  for (const TCardWarning& warning : reading.warnings)
    loaded.peopleWarnings.push_back(CardWarningText(warning));
  loaded.people = reading.contacts.empty()
                      ? nullptr
                      : std::make_shared<TCelebrations>(reading.contacts, loaded.nameDays);
}

}  // namespace kalmora
