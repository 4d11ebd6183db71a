#include "people/people_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "files/file_bytes.h"
#include "files/file_error.h"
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
std::vector<std::string> NamesIn(const std::string& folder, bool& missing) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  missing = dir == nullptr;
  if (!dir) return names;
  while (dirent* entry = ::readdir(dir))
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

void Warn(TCardReading& into, const std::string& file, std::string reason) {
  into.warnings.push_back({file, 0, std::move(reason)});
}

void ReadCardFile(const std::string& path, TCardReading& into) {
  // Not blocking: a pipe named *.vcf must not hold the start.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return Warn(into, path, std::string("soubor nelze otevřít: ") + std::strerror(errno));
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return;
  }
  if (static_cast<std::size_t>(status.st_size) > kLargestCardFile) {
    ::close(fd);
    return Warn(into, path, "soubor je větší než 64 MiB");
  }
  try {
    TFileBytes bytes = ReadAll(fd, status.st_size);
    ::close(fd);
    ReadCards(bytes.View(), path, into, kMostContacts);
  } catch (const TFileError&) {
    ::close(fd);
    Warn(into, path, "soubor nelze přečíst");
  }
}

bool IsFolder(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

void ReadCardFiles(const std::string& folder, bool descend, TCardReading& into) {
  bool missing = false;
  for (const std::string& name : NamesIn(folder, missing)) {
    if (into.contacts.size() >= kMostContacts) return;
    std::string path = folder + "/" + name;
    if (IsCardFileName(name))
      ReadCardFile(path, into);
    else if (descend && IsFolder(path))
      ReadCardFiles(path, false, into);
  }
}

}  // namespace

TCardReading ReadPeopleFolder(const std::string& folder) {
  TCardReading reading;
  ReadCardFiles(folder, true, reading);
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
