#include "userfolder/user_folder.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <nettle/sha2.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "files/file_bytes.h"
#include "files/file_error.h"
#include "files/file_names.h"
#include "files/folder_lock.h"
#include "files/whole_file.h"
#include "writing/rewrite.h"
#include "writing/working_folder.h"

namespace kalmora {
namespace {

constexpr const char* kShippedChecksums = "svatky-shipped.sha256";
constexpr const char* kShippedAutostart = "kalmora-autostart.desktop";
constexpr const char* kShippedNotifyAutostart = "kalmora-notify-autostart.desktop";
constexpr const char* kAutostartEntry = "kalmora.desktop";

// Nettle's SHA-256, loaded at the first hash. Linked in, its start-up
// probe of the processor would run at every start of the command, which
// mostly hashes nothing: a status bar's --today never does.
constexpr const char* kNettleLibrary = "libnettle.so.8";

struct TNettleSha256 {
  decltype(&nettle_sha256_init) init;
  decltype(&nettle_sha256_update) update;
  decltype(&nettle_sha256_digest) digest;
};

[[noreturn]] void ThrowNotLoaded(const char* why) {
  ThrowRefusal(kFileNotFound, std::string("SHA-256 nelze spočítat: knihovnu ") + kNettleLibrary +
                                  " nelze načíst (" + (why ? why : "neznámá chyba") +
                                  "); je nainstalovaný balíček libnettle8?");
}

template <typename Function>
Function Symbol(void* library, const char* name) {
  void* symbol = ::dlsym(library, name);
  if (!symbol) ThrowNotLoaded(::dlerror());
  return reinterpret_cast<Function>(symbol);
}

TNettleSha256 LoadNettleSha256() {
  // Never unloaded: the process ends soon, and the functions stay valid.
  void* library = ::dlopen(kNettleLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) ThrowNotLoaded(::dlerror());
  return {.init = Symbol<decltype(TNettleSha256::init)>(library, "nettle_sha256_init"),
          .update = Symbol<decltype(TNettleSha256::update)>(library, "nettle_sha256_update"),
          .digest = Symbol<decltype(TNettleSha256::digest)>(library, "nettle_sha256_digest")};
}

// Loaded once a process; a load that failed is tried again at the next hash.
const TNettleSha256& NettleSha256() {
  static const TNettleSha256 loaded = LoadNettleSha256();
  return loaded;
}

// A file's bytes, or none where it cannot be read.
std::optional<std::string> ReadWhole(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes;
  struct stat status {};
  try {
    if (::fstat(fd, &status) == 0) bytes = std::string(ReadAll(fd, status.st_size).View());
  } catch (const TFileError&) {
  }
  ::close(fd);
  return bytes;
}

std::optional<std::string> HomeInPasswd(uid_t uid) {
  std::optional<TPasswdEntry> entry = PasswdEntry(uid);
  if (!entry || entry->home.empty()) return std::nullopt;
  return entry->home;
}

// HOME where it is an absolute path: a relative one would put the folder
// wherever the command happens to be started, so it counts as none, as a
// relative XDG_DATA_HOME does.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  if (std::optional<std::string> inPasswd = HomeInPasswd(::getuid())) return *inPasswd;
  ThrowRefusal(kFileNotFound,
               "proměnná HOME není nastavená a /etc/passwd neuvádí domovskou "
               "složku uživatele " +
                   std::to_string(::getuid()));
}

// An XDG folder from its variable where that is an absolute path, else the
// home folder's.
std::string XdgFolder(const char* variable, const char* inHome) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return value;
  return HomeFolder() + "/" + inHome;
}

bool MadeOrThere(const std::string& path, mode_t mode) {
  return ::mkdir(path.c_str(), mode) == 0 || errno == EEXIST;
}

// Makes a folder and the folders above it that are missing, as mkdir -p
// does; the last with `mode`. The folders above are tried only where the
// last cannot be made without them: nearly every start finds it there.
void MakeFolders(const std::string& path, mode_t mode) {
  if (!MadeOrThere(path, mode)) {
    if (errno != ENOENT) ThrowSystemError(errno);
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
      ::mkdir(path.substr(0, slash).c_str(), 0777);
    if (!MadeOrThere(path, mode)) ThrowSystemError(errno);
  }
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) ThrowSystemError(errno);
  if (!S_ISDIR(status.st_mode)) ThrowRefusal(kFileAccessDenied, path + " není složka");
}

// A copy of a shipped file under `name` in the folder, unless anything has
// that name already; what stands in the way is told.
void PutCopy(const std::string& folder, const char* name, const std::string& shipped,
             const TTell& tell) {
  std::string path = InFolder(folder, name);
  struct stat status {};
  if (::lstat(path.c_str(), &status) == 0) {
    if (S_ISLNK(status.st_mode) && ::stat(path.c_str(), &status) != 0)
      tell(path + " je odkaz, který nikam nevede; zůstává, jak je");
    return;
  }
  std::optional<std::string> bytes = ReadWhole(InFolder(shipped, name));
  if (!bytes) {
    tell(path + " se nepodařilo vytvořit: dodaný soubor " + InFolder(shipped, name) + " chybí");
    return;
  }
  try {
    TWriterLock lock(folder);
    TWholeFile copy(lock, path);
    copy.Write(*bytes);
    copy.Finish(NewFileMode(), ::getegid());
    copy.PutInPlaceIfAbsent();  // else one has just been put there
    SyncFolder(folder);
  } catch (const TFileError& error) {
    tell(path + " se nepodařilo vytvořit: " + InCzech(error, "").what());
  }
}

// Whether the bytes are a name-day file that some version shipped.
bool WasShipped(const std::string& bytes, const std::string& checksums) {
  std::string sum = Sha256Hex(bytes);
  std::string_view rest = checksums;
  while (!rest.empty()) {
    std::string_view line = rest.substr(0, rest.find('\n'));
    rest.remove_prefix(std::min(rest.size(), line.size() + 1));
    if (line.size() > sum.size() && line.substr(0, sum.size()) == sum && line[sum.size()] == ' ')
      return true;
  }
  return false;
}

// Name days that the user never changed follow the corrections of a later
// version; a copy the user edited, or a link, stays as it is.
void RefreshNameDays(const std::string& folder, const std::string& shipped, const TTell& tell) {
  std::string path = InFolder(folder, kNameDaysFile);
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
  std::optional<std::string> current = ReadWhole(path);
  std::optional<std::string> corrected = ReadWhole(InFolder(shipped, kNameDaysFile));
  if (!current || !corrected || *current == *corrected) return;
  std::optional<std::string> checksums = ReadWhole(InFolder(shipped, kShippedChecksums));
  try {
    if (!checksums || !WasShipped(*current, *checksums)) return;
  } catch (const TFileError& error) {
    return tell(std::string(error.what()) + "; jmeniny v " + path + " zůstávají dosavadní");
  }
  try {
    RewriteFile(path, "soubor jmenin", [&](std::optional<std::string_view> old, TWholeFile& out) {
      // Read again as it is now: an edit of a moment ago stays.
      if (!old || !WasShipped(std::string(*old), *checksums)) return false;
      out.Write(*corrected);
      return true;
    });
  } catch (const TFileError&) {
    tell("opravené jmeniny se nepodařilo uložit do " + path + "; zůstávají dosavadní");
  }
}

}  // namespace

std::string UserFolderPath() { return XdgFolder("XDG_DATA_HOME", ".local/share") + "/kalmora"; }

std::string UserConfigPath() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

std::string UserStatePath() { return XdgFolder("XDG_STATE_HOME", ".local/state") + "/kalmora"; }

std::string UserCachePath() noexcept {
  try {
    return XdgFolder("XDG_CACHE_HOME", ".cache") + "/kalmora";
  } catch (const std::exception&) {
    return {};
  }
}

std::optional<std::string> ReadStateFile(const std::string& name) {
  return ReadWhole(InFolder(UserStatePath(), name));
}

void WriteStateFile(const std::string& name, const std::string& bytes) {
  std::string folder = UserStatePath();
  std::string path = InFolder(folder, name);
  AboutFile(path, [&] {
    MakeFolders(folder, 0700);
    TWriterLock lock(folder);
    TWholeFile file(lock, path);
    file.Write(bytes);
    file.Finish(NewFileMode(), ::getegid());
    file.Replace();
    SyncFolder(folder);
  });
}

void PrepareUserFolder(const std::string& folder, const std::string& shipped, const TTell& tell) {
  try {
    MakeFolders(folder, 0700);
  } catch (const TFileError& error) {
    throw InCzech(error, "pracovní složku " + folder + " nelze vytvořit: ");
  }
  for (const char* name : {kNameDaysFile, kNotesFile}) PutCopy(folder, name, shipped, tell);
  RefreshNameDays(folder, shipped, tell);
  // The contacts' folder, empty for the user's cards; one that is there
  // (or a link of that name) stays as it is.
  std::string people = InFolder(folder, kPeopleFolder);
  if (::mkdir(people.c_str(), 0700) != 0 && errno != EEXIST)
    tell("složku " + people + " nelze vytvořit: " + std::strerror(errno));
}

std::string EnableAutostart(const std::string& shipped, bool notify) {
  std::string folder = UserConfigPath() + "/autostart";
  std::string entry = InFolder(folder, kAutostartEntry);
  std::string source = InFolder(shipped, notify ? kShippedNotifyAutostart : kShippedAutostart);
  std::optional<std::string> bytes = ReadWhole(source);
  if (!bytes) ThrowRefusal(kFileNotFound, "dodaný soubor " + source + " chybí");
  AboutFile(entry, [&] {
    MakeFolders(folder, 0777);
    TWriterLock lock(folder);
    TWholeFile copy(lock, entry);
    copy.Write(*bytes);
    copy.Finish(NewFileMode(), ::getegid());
    copy.Replace();
    SyncFolder(folder);
  });
  return entry;
}

std::string DisableAutostart() {
  std::string entry = InFolder(UserConfigPath() + "/autostart", kAutostartEntry);
  AboutFile(entry, [&] {
    if (::unlink(entry.c_str()) != 0 && errno != ENOENT) ThrowSystemError(errno);
  });
  return entry;
}

std::string Sha256Hex(const std::string& bytes) {
  const TNettleSha256& nettle = NettleSha256();
  sha256_ctx context;
  nettle.init(&context);
  nettle.update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  nettle.digest(&context, sizeof digest, digest);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t byte : digest) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  return hex;
}

}  // namespace kalmora
