#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "files/file_names.h"
#include "people/celebrations.h"
#include "people/vcard.h"
#include "writing/working_folder.h"

namespace kalmora {

// Bounds for a folder that holds too much: cards past kMostContacts and
// files larger than kLargestCardFile are not read (and said so once).
constexpr std::size_t kMostContacts = 100'000;
constexpr std::size_t kLargestCardFile = 64 * 1024 * 1024;

// Whether a file of that name is read as cards: a *.vcf (any case), not hidden.
bool IsCardFileName(std::string_view name);

// Every *.vcf in `folder` (the working folder's lide/) and every *.vcf
// directly in its folders, its own or linked (a vdir that a sync tool
// keeps), in the order of their names. Only reads: a folder that is
// missing gives no one; a file that is not a regular one (a pipe, a
// device) is passed over without being opened for long, and one that
// cannot be read is a warning with line 0. With a `cacheFolder` (the
// user's cache folder, $XDG_CACHE_HOME/kalmora), what each file gave is
// kept there and a file is read again only where its stat changed.
// `onlyOn`: of the contacts the cache holds, only those who may celebrate
// on its dates (TContactSieve) are decoded (what the cards give anew is
// kept whole), and `contactsSeen` counts them all.
struct TOnlyOn {
  const TNameDayTable& nameDays;
  std::span<const TCalendarDate> dates;
};
TCardReading ReadPeopleFolder(const std::string& folder, const std::string& cacheFolder = {},
                              const TOnlyOn* onlyOn = nullptr, std::size_t* contactsSeen = nullptr);

// The contacts of the working folder `folder` (its lide/) and the days they
// celebrate by the loaded name days, into `loaded`: after the name days of
// every load, for every front end. Where the celebrations will be asked
// only `onlyOn` those dates (--today), only the contacts that may celebrate
// on them are decoded from the cache.
void LoadPeople(const std::string& folder, TLoadedFolder& loaded,
                const std::string& cacheFolder = {}, std::span<const TCalendarDate> onlyOn = {});

}  // namespace kalmora
