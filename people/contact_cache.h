#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "people/celebrations.h"
#include "people/vcard.h"

namespace kalmora {

// What was read from each card file of one lide/ folder, kept in the user's
// cache folder so that a start reads only the files that changed: a vdir is
// thousands of files, and opening them costs more than the rest of a start.
// The cache is never the user's data: one that is missing, unreadable, not
// the user's own or not exactly as written is passed over and written anew.

// A card file as stat tells it: any change to its bytes changes one of these.
struct TCardFileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
  friend bool operator==(const TCardFileIdentity&, const TCardFileIdentity&) = default;
};
TCardFileIdentity CardFileIdentity(const struct stat& status);

// A warning as the card file gives it; the file's path is added on use, as
// the same folder may be named by another path next time.
struct TCachedWarning {
  std::size_t line = 0;
  std::string reason;
};

// A card file's contacts as the cache holds them: the bytes of
// `count` contacts, each checked to lie within its bounds.
struct TEncodedContacts {
  std::uint32_t count = 0;
  std::string_view bytes;
};

struct TCachedCardFile {
  std::string_view name;  // its path inside lide/
  TCardFileIdentity identity;
  TEncodedContacts encoded;  // within the cache's bytes
  std::vector<TCachedWarning> warnings;
  // Its contacts, or only those that `sieve` lets through.
  std::vector<TContact> Contacts(const TContactSieve* sieve = nullptr) const;
};

// A card file's entry to write: `name` is its path inside lide/.
struct TCardFileEntry {
  std::string_view name;
  TCardFileIdentity identity;
  std::span<const TContact> contacts;
  std::span<const TCardWarning> warnings;
  // A file that the cache held as it is: its entry there, taken over as
  // it is in place of `contacts` and `warnings`.
  const TCachedCardFile* cached = nullptr;
};

class TContactCache {
 public:
  // The cache of the lide/ folder `people` (its stat) in `cacheFolder`;
  // none (nothing read, nothing written) where `cacheFolder` is empty, or
  // is not a folder of the user's own that only the user may enter.
  TContactCache(std::string cacheFolder, const struct stat& people);
  // Its entries point into its own bytes.
  TContactCache(const TContactCache&) = delete;
  TContactCache& operator=(const TContactCache&) = delete;

  // The file's entry where it is there with this identity and was not
  // changed within a second of the cache being written (a change in the
  // same tick of the clock could leave the identity as it was). It lives
  // as long as the cache. `hint` (0 at first) is where the last file found
  // ended, so that a folder's files, asked in the order of their names, are
  // found without a search.
  const TCachedCardFile* Find(std::string_view name, const TCardFileIdentity& identity,
                              std::size_t& hint) const;
  std::size_t Entries() const { return entries_.size(); }
  bool Usable() const { return usable_; }

  // Replaces the cache file whole (a temporary renamed over it, mode 0600),
  // making the cache folder (0700) where it is missing. Silent where it
  // fails: the cards are read again next time.
  void Write(const std::vector<TCardFileEntry>& entries) const;

 private:
  void Read();

  std::string folder_;
  std::string fileName_;
  bool usable_ = false;
  std::int64_t writtenNs_ = 0;
  std::unique_ptr<char[]> bytes_;         // the file, which entries_ point into
  std::vector<TCachedCardFile> entries_;  // in the order of their names
};

// The cache file's bytes for `entries`, and the entries read back from
// bytes (pointing into them): none where the bytes are not exactly what
// EncodeContactCache gives.
std::string EncodeContactCache(const std::vector<TCardFileEntry>& entries);
std::optional<std::vector<TCachedCardFile>> DecodeContactCache(std::string_view bytes);

}  // namespace kalmora
