#include "people/contact_cache.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <type_traits>

namespace kalmora {
namespace {

// The cache file: the magic with its version, the checksum and length of
// what follows, then the entries, every number in this machine's order (the
// cache never leaves it).
// A contact's birthday and its names' marks come first, so that a load
// that needs only a few dates' contacts passes the others over unread.
constexpr std::string_view kMagic = "kalmora contacts cache 2\n";
constexpr std::size_t kHeaderSize = kMagic.size() + 2 * sizeof(std::uint64_t);
constexpr std::size_t kLargestCache = 512 * 1024 * 1024;
constexpr std::size_t kLongestWarning = 4096;
constexpr std::size_t kLongestEntryName = 8192;
constexpr std::int64_t kRacyNs = 1'000'000'000;
constexpr std::size_t kMostContactsCached = 1'000'000;

// Enough to tell a cache that was cut or damaged from one as written; the
// cache is the user's own (0600), so no one works to forge it. Four words
// at a time in four lanes, which the processor mixes side by side.
std::uint64_t Checksum(std::string_view bytes) {
  std::uint64_t lanes[4] = {0x9e3779b97f4a7c15ULL ^ bytes.size(), 0xc2b2ae3d27d4eb4fULL,
                            0x165667b19e3779f9ULL, 0x27d4eb2f165667c5ULL};
  auto mix = [](std::uint64_t& hash, std::uint64_t word) {
    hash = (hash ^ word) * 0xff51afd7ed558ccdULL;
    hash ^= hash >> 32;
  };
  std::size_t at = 0;
  for (; at + 32 <= bytes.size(); at += 32) {
    std::uint64_t words[4];
    std::memcpy(words, bytes.data() + at, sizeof words);
    for (int lane = 0; lane < 4; ++lane) mix(lanes[lane], words[lane]);
  }
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, 8);
    mix(lanes[0], word);
  }
  std::uint64_t rest = 0;
  std::memcpy(&rest, bytes.data() + at, bytes.size() - at);
  mix(lanes[0], rest);
  std::uint64_t hash = lanes[0];
  for (int lane = 1; lane < 4; ++lane) mix(hash, lanes[lane]);
  return hash;
}

class TEncoder {
 public:
  template <typename Number>
  requires std::is_arithmetic_v<Number>
  void Put(Number number) { bytes_.append(reinterpret_cast<const char*>(&number), sizeof number); }
  void Put(std::string_view text) {
    Put(static_cast<std::uint32_t>(text.size()));
    bytes_.append(text);
  }
  std::string& Bytes() { return bytes_; }

 private:
  std::string bytes_;
};

// Every read within the bytes and every length within its bound, or the
// decoder fails and stays failed.
class TDecoder {
 public:
  explicit TDecoder(std::string_view bytes) : bytes_(bytes) {}
  template <typename Number>
  Number Take() {
    Number number{};
    if (!Has(sizeof number)) return number;
    std::memcpy(&number, bytes_.data() + at_, sizeof number);
    at_ += sizeof number;
    return number;
  }
  std::string_view TakeTextView(std::size_t longest) {
    auto size = Take<std::uint32_t>();
    if (size > longest) failed_ = true;
    if (failed_ || !Has(size)) return {};
    std::string_view text = bytes_.substr(at_, size);
    at_ += size;
    return text;
  }
  std::string TakeText(std::size_t longest) { return std::string(TakeTextView(longest)); }
  // The next `size` bytes as they are.
  std::string_view TakeBytes(std::size_t size) {
    if (!Has(size)) return {};
    std::string_view bytes = bytes_.substr(at_, size);
    at_ += size;
    return bytes;
  }
  std::size_t TakeCount(std::size_t most) {
    auto count = Take<std::uint32_t>();
    // Each thing counted takes at least a byte: no count beyond the bytes.
    if (count > most || count > bytes_.size() - at_) failed_ = true;
    return failed_ ? 0 : count;
  }
  bool Failed() const { return failed_; }
  bool AtEnd() const { return at_ == bytes_.size(); }
  void Fail() { failed_ = true; }

 private:
  bool Has(std::size_t size) {
    if (!failed_ && bytes_.size() - at_ < size) failed_ = true;
    return !failed_;
  }
  std::string_view bytes_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

void PutIdentity(TEncoder& out, const TCardFileIdentity& identity) {
  out.Put(identity.device);
  out.Put(identity.inode);
  out.Put(identity.size);
  out.Put(identity.modifiedNs);
  out.Put(identity.changedNs);
}

TCardFileIdentity TakeIdentity(TDecoder& in) {
  TCardFileIdentity identity;
  identity.device = in.Take<std::uint64_t>();
  identity.inode = in.Take<std::uint64_t>();
  identity.size = in.Take<std::int64_t>();
  identity.modifiedNs = in.Take<std::int64_t>();
  identity.changedNs = in.Take<std::int64_t>();
  return identity;
}

// A contact's head, of a fixed size: what a sieve asks, and the lengths of
// what follows it (the names' marks, each a u32; the three names' bytes;
// the nicknames, each a u32 length and its bytes), so that a contact is
// passed over in one step.
struct TContactHead {
  std::uint32_t marks = 0;
  std::uint32_t nicknames = 0;
  std::uint32_t nicknameBytes = 0;
  std::uint16_t formattedName = 0, givenName = 0, familyName = 0;
  std::uint16_t year = 0, month = 0, day = 0;
  std::uint8_t hasBirthday = 0;
  std::uint8_t unused[3] = {};

  std::uint64_t NamesBytes() const {
    return std::uint64_t{formattedName} + givenName + familyName + nicknameBytes;
  }
  std::uint64_t BodyBytes() const { return std::uint64_t{marks} * 4 + NamesBytes(); }
  std::optional<TBirthday> Birthday() const {
    if (!hasBirthday) return std::nullopt;
    return TBirthday{.year = year, .month = month, .day = day};
  }
};
static_assert(std::has_unique_object_representations_v<TContactHead>, "no padding to write");

void PutContact(TEncoder& out, const TContact& contact, TNameMarker& marker) {
  std::vector<std::uint32_t> marks = marker.MarksOf(contact);
  TBirthday birthday = contact.birthday.value_or(TBirthday{});
  TContactHead head{.marks = static_cast<std::uint32_t>(marks.size()),
                    .nicknames = static_cast<std::uint32_t>(contact.nicknames.size()),
                    .nicknameBytes = 0,
                    .formattedName = static_cast<std::uint16_t>(contact.formattedName.size()),
                    .givenName = static_cast<std::uint16_t>(contact.givenName.size()),
                    .familyName = static_cast<std::uint16_t>(contact.familyName.size()),
                    .year = birthday.year,
                    .month = birthday.month,
                    .day = birthday.day,
                    .hasBirthday = static_cast<std::uint8_t>(contact.birthday.has_value())};
  for (const std::string& nickname : contact.nicknames)
    head.nicknameBytes += static_cast<std::uint32_t>(sizeof(std::uint32_t) + nickname.size());
  out.Bytes().append(reinterpret_cast<const char*>(&head), sizeof head);
  for (std::uint32_t mark : marks) out.Put(mark);
  out.Bytes().append(contact.formattedName).append(contact.givenName).append(contact.familyName);
  for (const std::string& nickname : contact.nicknames) out.Put(nickname);
}

// One entry's contacts, a head at a time; every length within its bound
// and within the bytes, or it stops.
class TContactRecords {
 public:
  explicit TContactRecords(std::string_view bytes) : bytes_(bytes) {}
  // The next contact: false at the end of the bytes or where one is out
  // of bound (Failed then tells which).
  bool Next() {
    at_ = next_;
    if (at_ == bytes_.size()) return false;
    if (bytes_.size() - at_ < sizeof head_) return Fail();
    std::memcpy(&head_, bytes_.data() + at_, sizeof head_);
    if (!InBounds()) return Fail();
    next_ = at_ + sizeof head_ + head_.BodyBytes();
    return true;
  }
  bool Failed() const { return failed_; }
  const TContactHead& Head() const { return head_; }
  std::uint32_t Mark(std::size_t i) const {
    std::uint32_t mark;
    std::memcpy(&mark, bytes_.data() + at_ + sizeof head_ + i * sizeof mark, sizeof mark);
    return mark;
  }
  void TakeNames(TContact& contact) const {
    std::string_view names = bytes_.substr(at_ + sizeof head_ + head_.marks * std::size_t{4});
    auto take = [&](std::size_t size) {
      std::string text(names.substr(0, size));
      names.remove_prefix(size);
      return text;
    };
    contact.formattedName = take(head_.formattedName);
    contact.givenName = take(head_.givenName);
    contact.familyName = take(head_.familyName);
    contact.nicknames.resize(head_.nicknames);
    for (std::string& nickname : contact.nicknames) {
      std::uint32_t size;
      std::memcpy(&size, names.data(), sizeof size);
      names.remove_prefix(sizeof size);
      nickname = take(size);
    }
  }

 private:
  bool Fail() {
    failed_ = true;
    return false;
  }
  bool InBounds() const {
    const TContactHead& h = head_;
    if (h.hasBirthday > 1 ||
        (h.hasBirthday && (h.month < 1 || h.month > 12 || h.day < 1 || h.day > 31)))
      return false;
    if (h.formattedName > kLongestContactName || h.givenName > kLongestContactName ||
        h.familyName > kLongestContactName || h.marks > kLongestCardLine ||
        h.nicknames > kLongestCardLine)
      return false;
    if (bytes_.size() - at_ - sizeof head_ < h.BodyBytes()) return false;
    return NicknamesInBounds();
  }
  // The nicknames' lengths fill their block exactly, each within its bound.
  bool NicknamesInBounds() const {
    std::string_view block = bytes_.substr(
        at_ + sizeof head_ + head_.BodyBytes() - head_.nicknameBytes, head_.nicknameBytes);
    for (std::uint32_t i = 0; i < head_.nicknames; ++i) {
      std::uint32_t size;
      if (block.size() < sizeof size) return false;
      std::memcpy(&size, block.data(), sizeof size);
      block.remove_prefix(sizeof size);
      if (size > kLongestContactName || size > block.size()) return false;
      block.remove_prefix(size);
    }
    return block.empty();
  }

  std::string_view bytes_;
  std::size_t at_ = 0, next_ = 0;
  TContactHead head_;
  bool failed_ = false;
};

// The whole of an open file, read into room that is not zeroed first and
// is kept as it is (the cache's entries point into it).
std::unique_ptr<char[]> ReadOpenFile(int fd, std::size_t size) {
  auto room = std::make_unique_for_overwrite<char[]>(size + 1);
  std::size_t filled = 0;
  while (filled <= size) {
    ssize_t count = ::read(fd, room.get() + filled, size + 1 - filled);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    filled += static_cast<std::size_t>(count);
  }
  if (filled != size) return nullptr;  // changed while read
  return room;
}

// A folder or file fit to hold the cache: the user's own, and no one
// else's to write (nor, for the folder, to enter).
bool IsTheUsersOwn(const struct stat& status, mode_t forbidden) {
  return status.st_uid == ::geteuid() && (status.st_mode & forbidden) == 0;
}

int OpenCacheFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !IsTheUsersOwn(status, 077)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The cache folder and the folders above it where missing, as mkdir -p
// does, each only the user's (the XDG rule for the folders it makes).
void MakeCacheFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) == 0 || errno != ENOENT) return;
  std::size_t slash = folder.find_last_of('/');
  if (slash == 0 || slash == std::string::npos) return;
  MakeCacheFolder(folder.substr(0, slash));
  ::mkdir(folder.c_str(), 0700);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

// A name of its own for each temporary: two loads at once each write their
// own and the last rename wins.
std::string TemporaryName(const std::string& fileName) {
  static std::atomic<unsigned> counter{0};
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return "." + fileName + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + "." +
         std::to_string(now.tv_nsec) + ".tmp";
}

std::int64_t Nanoseconds(const struct timespec& time) {
  return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
}

}  // namespace

TCardFileIdentity CardFileIdentity(const struct stat& status) {
  return {.device = static_cast<std::uint64_t>(status.st_dev),
          .inode = static_cast<std::uint64_t>(status.st_ino),
          .size = static_cast<std::int64_t>(status.st_size),
          .modifiedNs = Nanoseconds(status.st_mtim),
          .changedNs = Nanoseconds(status.st_ctim)};
}

std::vector<TContact> TCachedCardFile::Contacts(const TContactSieve* sieve) const {
  std::vector<TContact> contacts;
  contacts.reserve(sieve ? 0 : encoded.count);
  TContactRecords records(encoded.bytes);
  while (records.Next()) {
    const TContactHead& head = records.Head();
    if (sieve &&
        !sieve->Passes(head.Birthday(), head.marks, [&](std::size_t i) { return records.Mark(i); }))
      continue;
    TContact& contact = contacts.emplace_back();
    contact.birthday = head.Birthday();
    records.TakeNames(contact);
  }
  return contacts;
}

namespace {

void PutWarning(TEncoder& out, std::size_t line, std::string_view reason) {
  out.Put(static_cast<std::uint64_t>(line));
  out.Put(reason);
}

// A file as the cache held it: its bytes as they were.
void PutAsCached(TEncoder& out, const TCachedCardFile& cached) {
  out.Put(cached.encoded.count);
  out.Put(static_cast<std::uint64_t>(cached.encoded.bytes.size()));
  out.Bytes().append(cached.encoded.bytes);
  out.Put(static_cast<std::uint32_t>(cached.warnings.size()));
  for (const TCachedWarning& warning : cached.warnings)
    PutWarning(out, warning.line, warning.reason);
}

// A file read anew: its contacts, after their bytes' length.
void PutAsRead(TEncoder& out, const TCardFileEntry& entry, TNameMarker& marker) {
  out.Put(static_cast<std::uint32_t>(entry.contacts.size()));
  std::size_t lengthAt = out.Bytes().size();
  out.Put(std::uint64_t{0});
  for (const TContact& contact : entry.contacts) PutContact(out, contact, marker);
  std::uint64_t length = out.Bytes().size() - lengthAt - sizeof length;
  std::memcpy(out.Bytes().data() + lengthAt, &length, sizeof length);
  out.Put(static_cast<std::uint32_t>(entry.warnings.size()));
  for (const TCardWarning& warning : entry.warnings) PutWarning(out, warning.line, warning.reason);
}

}  // namespace

std::string EncodeContactCache(const std::vector<TCardFileEntry>& entries) {
  TEncoder out;
  TNameMarker marker;
  out.Bytes().append(kHeaderSize, '\0');
  out.Put(static_cast<std::uint32_t>(entries.size()));
  // In the order of their names, so that a load finds each by the one before.
  std::vector<const TCardFileEntry*> byName;
  byName.reserve(entries.size());
  for (const TCardFileEntry& entry : entries) byName.push_back(&entry);
  std::sort(byName.begin(), byName.end(),
            [](const TCardFileEntry* a, const TCardFileEntry* b) { return a->name < b->name; });
  for (const TCardFileEntry* entry : byName) {
    out.Put(entry->name);
    PutIdentity(out, entry->identity);
    if (entry->cached)
      PutAsCached(out, *entry->cached);
    else
      PutAsRead(out, *entry, marker);
  }
  std::string& bytes = out.Bytes();
  std::string_view payload = std::string_view(bytes).substr(kHeaderSize);
  std::uint64_t header[2] = {Checksum(payload), payload.size()};
  std::memcpy(bytes.data(), kMagic.data(), kMagic.size());
  std::memcpy(bytes.data() + kMagic.size(), header, sizeof header);
  return std::move(bytes);
}

std::optional<std::vector<TCachedCardFile>> DecodeContactCache(std::string_view bytes) {
  if (bytes.size() < kHeaderSize || !bytes.starts_with(kMagic)) return std::nullopt;
  std::uint64_t header[2];
  std::memcpy(header, bytes.data() + kMagic.size(), sizeof header);
  std::string_view payload = bytes.substr(kHeaderSize);
  if (header[1] != payload.size() || header[0] != Checksum(payload)) return std::nullopt;
  TDecoder in(payload);
  std::vector<TCachedCardFile> entries;
  std::size_t count = in.TakeCount(kMostContactsCached);
  entries.reserve(count);
  for (std::size_t i = 0; i < count && !in.Failed(); ++i) {
    TCachedCardFile file;
    file.name = in.TakeTextView(kLongestEntryName);
    // Each name once, in their order.
    if (!entries.empty() && !(entries.back().name < file.name)) in.Fail();
    file.identity = TakeIdentity(in);
    file.encoded.count = static_cast<std::uint32_t>(in.TakeCount(kMostContactsCached));
    file.encoded.bytes = in.TakeBytes(in.Take<std::uint64_t>());
    // Every contact within its bounds now; they are decoded when used.
    TContactRecords contacts(file.encoded.bytes);
    std::uint32_t counted = 0;
    while (contacts.Next()) ++counted;
    if (contacts.Failed() || counted != file.encoded.count) in.Fail();
    file.warnings.resize(in.TakeCount(kMostContactsCached));
    for (TCachedWarning& warning : file.warnings) {
      warning.line = static_cast<std::size_t>(in.Take<std::uint64_t>());
      warning.reason = in.TakeText(kLongestWarning);
    }
    entries.push_back(std::move(file));
  }
  if (in.Failed() || !in.AtEnd()) return std::nullopt;
  return entries;
}

TContactCache::TContactCache(std::string cacheFolder, const struct stat& people)
    : folder_(std::move(cacheFolder)),
      fileName_("contacts-" + std::to_string(people.st_dev) + "-" + std::to_string(people.st_ino)) {
  if (!folder_.empty()) Read();
}

void TContactCache::Read() {
  int folder = OpenCacheFolder(folder_);
  // A folder that is not there yet is made at the write; one that is
  // someone else's or open to others is never used.
  usable_ = folder >= 0 || errno == ENOENT;
  if (folder < 0) return;
  int fd = ::openat(folder, fileName_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  ::close(folder);
  if (fd < 0) return;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && IsTheUsersOwn(status, 022) &&
      static_cast<std::size_t>(status.st_size) <= kLargestCache)
    bytes_ = ReadOpenFile(fd, static_cast<std::size_t>(status.st_size));
  ::close(fd);
  if (!bytes_) return;
  if (auto entries = DecodeContactCache({bytes_.get(), static_cast<std::size_t>(status.st_size)})) {
    entries_ = std::move(*entries);
    writtenNs_ = Nanoseconds(status.st_mtim);
  }
}

const TCachedCardFile* TContactCache::Find(std::string_view name, const TCardFileIdentity& identity,
                                           std::size_t& hint) const {
  // A folder's files are asked in the order of their names, the cache's
  // order: mostly the one after the last one found.
  auto found = hint < entries_.size() && entries_[hint].name == name
                   ? entries_.begin() + static_cast<std::ptrdiff_t>(hint)
                   : std::lower_bound(entries_.begin(), entries_.end(), name,
                                      [](const TCachedCardFile& entry, std::string_view wanted) {
                                        return entry.name < wanted;
                                      });
  if (found == entries_.end() || found->name != name) return nullptr;
  hint = static_cast<std::size_t>(found - entries_.begin()) + 1;
  if (found->identity != identity || identity.modifiedNs > writtenNs_ - kRacyNs) return nullptr;
  return &*found;
}

void TContactCache::Write(const std::vector<TCardFileEntry>& entries) const {
  if (!usable_) return;
  int folder = OpenCacheFolder(folder_);
  if (folder < 0 && errno == ENOENT) {
    MakeCacheFolder(folder_);
    folder = OpenCacheFolder(folder_);
  }
  if (folder < 0) return;
  std::string bytes = EncodeContactCache(entries);
  std::string temporary = TemporaryName(fileName_);
  int fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0600);
  if (fd >= 0) {
    bool written = WriteAll(fd, bytes);
    written = ::close(fd) == 0 && written;
    if (!written || ::renameat(folder, temporary.c_str(), folder, fileName_.c_str()) != 0)
      ::unlinkat(folder, temporary.c_str(), 0);
  }
  ::close(folder);
}

}  // namespace kalmora
