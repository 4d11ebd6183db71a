// The cache of what the card files gave: a folder read through it reads as
// one read without it, however its files change, and a cache that is
// damaged or not the user's own is never trusted.
#include "people/contact_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "people/celebrations.h"
#include "people/people_folder.h"
#include "testing/test_folder.h"

namespace kalmora {
namespace {

std::string Card(const std::string& fn) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + fn + "\r\nEND:VCARD\r\n";
}

std::string Described(const TCardReading& reading) {
  std::string text;
  for (const TContact& contact : reading.contacts) {
    text += contact.formattedName + "|" + contact.givenName + "|" + contact.familyName;
    for (const std::string& nickname : contact.nicknames) text += "|" + nickname;
    if (contact.birthday)
      text += "|" + std::to_string(contact.birthday->year) + "-" +
              std::to_string(contact.birthday->month) + "-" + std::to_string(contact.birthday->day);
    text += "\n";
  }
  for (const TCardWarning& warning : reading.warnings)
    text += warning.file + ":" + std::to_string(warning.line) + ": " + warning.reason + "\n";
  return text;
}

std::string FormattedNames(const TCardReading& reading) {
  std::string names;
  for (const TContact& contact : reading.contacts) names += contact.formattedName + " ";
  return names;
}

void SetModified(const std::string& path, std::time_t seconds, long nanoseconds = 0) {
  struct timespec times[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT},
                              {.tv_sec = seconds, .tv_nsec = nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

std::time_t Now() { return std::time(nullptr); }

class ContactCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir(lide_.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(folder_.Path("lide/kontakty").c_str(), 0700), 0);
  }
  // A card file as a minute old, so that the cache may trust it.
  void WriteCard(const std::string& name, const std::string& bytes) {
    folder_.Write("lide/" + name, bytes);
    SetModified(folder_.Path("lide/" + name), Now() - 60);
  }
  // The reading through the cache, checked against one without it.
  std::string ReadThroughCache() {
    std::string through = Described(ReadPeopleFolder(lide_, cache_));
    EXPECT_EQ(through, Described(ReadPeopleFolder(lide_)));
    return through;
  }
  std::string CacheFile() const {
    struct stat status {};
    EXPECT_EQ(::stat(lide_.c_str(), &status), 0);
    return cache_ + "/contacts-" + std::to_string(status.st_dev) + "-" +
           std::to_string(status.st_ino);
  }
  // A cache that says the card file `name` holds "Stale", as if it had
  // been written a minute after the file last changed.
  void PlantStaleCache(const std::string& name) {
    struct stat status {};
    ASSERT_EQ(::stat(folder_.Path("lide/" + name).c_str(), &status), 0);
    std::vector<TContact> stale(1);
    stale[0].formattedName = "Stale";
    std::filesystem::create_directories(cache_);
    ::chmod(cache_.c_str(), 0700);
    std::string bytes = EncodeContactCache({{name, CardFileIdentity(status), stale, {}}});
    std::FILE* file = std::fopen(CacheFile().c_str(), "wb");
    ASSERT_TRUE(file);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    ::chmod(CacheFile().c_str(), 0600);
    SetModified(CacheFile(), status.st_mtim.tv_sec + 60);
  }

  testing::TTestFolder folder_;
  std::string lide_ = folder_.Path("lide");
  std::string cache_ = folder_.Path("cache/kalmora");
};

// Each change to the folder, one after another, through one cache.
TEST_F(ContactCacheTest, ReadsAsWithoutItWhateverChanges) {
  WriteCard("export.vcf", Card("Adam") + Card("Eva") + "BEGIN:VCARD\r\nFN:Broken\r\n");
  WriteCard("kontakty/1.vcf", Card("Cyril"));
  WriteCard("kontakty/2.vcf", Card("Dana"));
  ASSERT_EQ(::symlink("nowhere", folder_.Path("lide/dangling.vcf").c_str()), 0);
  ASSERT_EQ(::mkfifo(folder_.Path("lide/pipe.vcf").c_str(), 0600), 0);
  const std::string cyril = folder_.Path("lide/kontakty/1.vcf");

  struct TStep {
    const char* what;
    std::function<void()> change;
    const char* names;
  };
  std::vector<TStep> steps = {
      {"made", [] {}, "Adam Eva Cyril Dana "},
      {"used", [] {}, "Adam Eva Cyril Dana "},
      {"a card edited in place, its size and time as they were",
       [&] {
         struct stat before {};
         ASSERT_EQ(::stat(cyril.c_str(), &before), 0);
         folder_.Write("lide/kontakty/1.vcf", Card("Karel"));
         SetModified(cyril, before.st_mtim.tv_sec, before.st_mtim.tv_nsec);
       },
       "Adam Eva Karel Dana "},
      {"a card added", [&] { WriteCard("kontakty/3.vcf", Card("Emil")); },
       "Adam Eva Karel Dana Emil "},
      {"a card removed", [&] { std::filesystem::remove(folder_.Path("lide/kontakty/2.vcf")); },
       "Adam Eva Karel Emil "},
      {"a card renamed",
       [&] {
         std::filesystem::rename(folder_.Path("lide/kontakty/3.vcf"),
                                 folder_.Path("lide/kontakty/0.vcf"));
       },
       "Adam Eva Emil Karel "},
      {"the folder replaced by one of the same names, sizes and times",
       [&] {
         std::filesystem::rename(folder_.Path("lide/kontakty"), folder_.Path("old"));
         ASSERT_EQ(::mkdir(folder_.Path("lide/kontakty").c_str(), 0700), 0);
         for (const char* name : {"0.vcf", "1.vcf"}) {
           struct stat before {};
           std::string old = folder_.Path(std::string("old/") + name);
           ASSERT_EQ(::stat(old.c_str(), &before), 0);
           std::string was = folder_.Read(std::string("old/") + name);
           std::string now = was.find("Emil") != std::string::npos ? Card("Olga") : Card("Pavel");
           folder_.Write(std::string("lide/kontakty/") + name, now);
           SetModified(folder_.Path(std::string("lide/kontakty/") + name), before.st_mtim.tv_sec,
                       before.st_mtim.tv_nsec);
         }
       },
       "Adam Eva Olga Pavel "},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(FormattedNames(ReadPeopleFolder(lide_, cache_)), step.names);
    ReadThroughCache();
  }
  EXPECT_NE(ReadThroughCache().find("dangling.vcf:0"), std::string::npos);
}

// A file changed within a second of the cache's writing may have changed
// again in the same tick of the clock, its stat as it was: it is read.
TEST_F(ContactCacheTest, TrustsNoFileChangedJustBeforeTheCacheWasWritten) {
  WriteCard("a.vcf", Card("Fresh"));
  PlantStaleCache("a.vcf");
  EXPECT_EQ(FormattedNames(ReadPeopleFolder(lide_, cache_)), "Stale ");  // trusted: long before

  folder_.Write("lide/b.vcf", Card("Fresh"));
  struct stat card {};
  ASSERT_EQ(::stat(folder_.Path("lide/b.vcf").c_str(), &card), 0);
  ASSERT_EQ(::unlink(folder_.Path("lide/a.vcf").c_str()), 0);
  for (long after : {0L, 900'000'000L}) {
    SCOPED_TRACE(after);
    PlantStaleCache("b.vcf");
    long nanoseconds = card.st_mtim.tv_nsec + after;
    SetModified(CacheFile(), card.st_mtim.tv_sec + nanoseconds / 1'000'000'000,
                nanoseconds % 1'000'000'000);
    EXPECT_EQ(FormattedNames(ReadPeopleFolder(lide_, cache_)), "Fresh ");
  }
}

// Whatever is cut from a cache or changed in it, it is read anew, never
// trusted, and written again whole.
TEST_F(ContactCacheTest, ADamagedCacheIsReadAnew) {
  WriteCard("kontakty/1.vcf", Card("Cyril"));
  WriteCard("kontakty/2.vcf",
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Dvořák;Jan;;;\r\nNICKNAME:Honza\r\n"
            "BDAY:1980-05-24\r\nEND:VCARD\r\n");
  std::string expected = ReadThroughCache();
  std::string good = folder_.Read(CacheFile().substr(folder_.Root().size() + 1));
  auto damaged = [&](const std::string& bytes) {
    std::FILE* file = std::fopen(CacheFile().c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    SetModified(CacheFile(), Now() + 60);
    EXPECT_EQ(Described(ReadPeopleFolder(lide_, cache_)), expected);
    std::ifstream written(CacheFile(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), good);
  };
  for (std::size_t size = 0; size < good.size(); ++size) {
    SCOPED_TRACE("cut to " + std::to_string(size));
    damaged(good.substr(0, size));
  }
  for (std::size_t at = 0; at < good.size(); ++at) {
    SCOPED_TRACE("changed at " + std::to_string(at));
    std::string bytes = good;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
    damaged(bytes);
  }
  damaged(good + "more");
}

// Lengths past their bounds, though the checksum holds, are not taken.
TEST(DecodeContactCache, TakesNoLengthPastItsBound) {
  std::vector<TContact> contacts(1);
  contacts[0].formattedName = "Adam";
  auto encoded = [&](const std::string& name) {
    return EncodeContactCache({{name, {}, contacts, {}}});
  };
  EXPECT_TRUE(DecodeContactCache(encoded("a.vcf")));
  EXPECT_FALSE(DecodeContactCache(encoded(std::string(9000, 'a'))));
  contacts[0].formattedName = std::string(kLongestContactName + 1, 'A');
  EXPECT_FALSE(DecodeContactCache(encoded("a.vcf")));
  contacts[0].formattedName = "Adam";
  contacts[0].birthday = TBirthday{.year = 1980, .month = 13, .day = 1};
  EXPECT_FALSE(DecodeContactCache(encoded("a.vcf")));
  contacts[0].birthday = std::nullopt;
  EXPECT_FALSE(DecodeContactCache(
      EncodeContactCache({{"a.vcf", {}, contacts, {}}, {"a.vcf", {}, contacts, {}}})))
      << "a file twice";
}

// A cache folder or file that others may write, or that is someone else's,
// is neither read nor written.
TEST_F(ContactCacheTest, UsesNoCacheThatIsNotTheUsersOwn) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  WriteCard("a.vcf", Card("Fresh"));
  struct TCase {
    const char* what;
    std::function<int()> spoil;
    bool folder;  // a file of the user's folder is replaced, the folder kept as it is
  };
  const uid_t other = ::geteuid() + 1000;
  std::vector<TCase> cases = {
      {"a folder open to all", [&] { return ::chmod(cache_.c_str(), 0777); }, true},
      {"a folder of another user", [&] { return ::chown(cache_.c_str(), other, -1); }, true},
      {"a file of another user", [&] { return ::chown(CacheFile().c_str(), other, -1); }, false},
      {"a file others may write", [&] { return ::chmod(CacheFile().c_str(), 0622); }, false},
  };
  for (const TCase& spoilt : cases) {
    SCOPED_TRACE(spoilt.what);
    std::filesystem::remove_all(folder_.Path("cache"));
    PlantStaleCache("a.vcf");
    if (spoilt.spoil() != 0) {
      ADD_FAILURE() << "cannot make " << spoilt.what << " (not root?)";
      continue;
    }
    struct stat before {};
    ASSERT_EQ(::stat(CacheFile().c_str(), &before), 0);
    EXPECT_EQ(FormattedNames(ReadPeopleFolder(lide_, cache_)), "Fresh ");
    struct stat after {};
    ASSERT_EQ(::stat(CacheFile().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino == before.st_ino, spoilt.folder) << "written over or not";
  }
}

// --today asks the celebrations of one date only, and only who may
// celebrate then is decoded from the cache: through the cache, as it is made
// and as it is used, each date says what all the contacts say without a
// cache, whatever the name days, 29 February's birthdays in common years too.
TEST(LoadPeople, OneDateThroughTheCacheIsThatDateOfAllTheContacts) {
  testing::TTestFolder folder;
  auto card = [](const std::string& lines) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + lines + "END:VCARD\r\n";
  };
  ASSERT_EQ(::mkdir(folder.Path("lide").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(folder.Path("lide/kontakty").c_str(), 0700), 0);
  folder.Write("lide/export.vcf",
               card("N:Nováková;Jana;;;\r\nFN:Jana Nováková\r\nBDAY:1980-05-24\r\n") +
                   card("N:Malá;SARKA;;;\r\nFN:Šárka Malá\r\n") +   // another case, no diacritics
                   card("FN:Adam Dvořák\r\nBDAY:2000-02-29\r\n") +  // FN's first word; a leap day
                   card("N:Kubů;Marie Anna;;;\r\nFN:Marie Kubů\r\nBDAY:1970-02-28\r\n") +
                   card("FN:Petr Král\r\nNICKNAME:Eva\r\nBDAY:1990-12-24\r\n") +
                   card("FN:Kevin\r\n"));  // a name no day has
  folder.Write("lide/kontakty/1.vcf",
               card("N:Novák;Jan;;;\r\nFN:Jan Novák\r\nBDAY:1975-06-24\r\n"));
  folder.Write("lide/kontakty/2.vcf",
               card("N:Černá;Eva;;;\r\nFN:Eva Černá\r\nBDAY:2024-02-29\r\n"));
  // The files a minute old, so that the cache may trust them.
  for (const char* name : {"lide/export.vcf", "lide/kontakty/1.vcf", "lide/kontakty/2.vcf"})
    SetModified(folder.Path(name), Now() - 60);
  const std::string cache = folder.Path("cache/kalmora");

  TNameDayTable before;
  before.Slot(TDay{24}, TMonth{5}) = "Jana";
  before.Slot(TDay{24}, TMonth{6}) = "Jan";
  before.Slot(TDay{21}, TMonth{7}) = "Šárka";
  before.Slot(TDay{24}, TMonth{12}) = "Adam, Eva";
  before.Slot(TDay{12}, TMonth{9}) = "Marie";
  // The name days changed: Jana a day later, Eva on 28 February, Anna added.
  TNameDayTable after = before;
  after.Slot(TDay{24}, TMonth{5}) = "";
  after.Slot(TDay{25}, TMonth{5}) = "Jana";
  after.Slot(TDay{28}, TMonth{2}) = "Eva";
  after.Slot(TDay{26}, TMonth{7}) = "Anna";

  std::vector<TCalendarDate> dates;  // a common year and a leap year
  for (std::uint16_t year = 2023; year <= 2024; ++year)
    for (std::uint16_t month = 1; month <= 12; ++month)
      for (std::uint16_t day = 1; day <= MonthLength(year, TMonth{month}); ++day)
        dates.push_back({year, month, day});

  std::vector<TContact> everyone = ReadPeopleFolder(folder.Path("lide")).contacts;
  ASSERT_EQ(everyone.size(), 8u);
  int celebrating = 0;
  for (const TNameDayTable* nameDays : {&before, &after}) {
    TCelebrations all(everyone, *nameDays);
    for (const TCalendarDate& date : dates) {
      TLoadedFolder loaded;
      loaded.nameDays = *nameDays;
      LoadPeople(folder.Root(), loaded, cache, std::span(&date, 1));
      ASSERT_TRUE(loaded.people);
      std::string got;
      if (loaded.people->AnyOn(date))
        loaded.people->ForEachPiece(date, [&](std::string_view piece) { got += piece; });
      EXPECT_EQ(got, all.TextOn(date)) << date.year << "-" << date.month << "-" << date.day;
      celebrating += !got.empty();
    }
  }
  EXPECT_GT(celebrating, 20);  // not only days of no one's

  // A card changed: the one date's load writes the cache again, the files
  // it held as they were, and it is the cache a whole load writes.
  folder.Write("lide/kontakty/1.vcf", card("N:Novák;Jan;;;\r\nFN:Jan Nový\r\n"));
  SetModified(folder.Path("lide/kontakty/1.vcf"), Now() - 30);
  TLoadedFolder loaded;
  loaded.nameDays = before;
  const TCalendarDate christmas{2024, 12, 24};
  LoadPeople(folder.Root(), loaded, cache, std::span(&christmas, 1));
  auto cacheBytes = [&] {
    std::filesystem::directory_iterator file(cache);
    EXPECT_NE(file, std::filesystem::directory_iterator()) << "no cache";
    std::ifstream in(file->path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::string written = cacheBytes();
  std::filesystem::remove_all(cache);
  TCardReading whole = ReadPeopleFolder(folder.Path("lide"), cache);
  EXPECT_EQ(cacheBytes(), written);
  EXPECT_EQ(Described(ReadPeopleFolder(folder.Path("lide"), cache)), Described(whole));
}

// The bound of 100,000 contacts counts those the sieve passes over: a file
// that takes a folder the cache held past it is read as a whole load reads.
TEST(LoadPeople, OneDateKeepsTheBoundOfAWholeLoad) {
  testing::TTestFolder folder;
  ASSERT_EQ(::mkdir(folder.Path("lide").c_str(), 0700), 0);
  std::string many;
  for (std::size_t i = 0; i < kMostContacts - 10; ++i) many += Card("A");
  folder.Write("lide/0.vcf", many);
  SetModified(folder.Path("lide/0.vcf"), Now() - 60);
  const std::string lide = folder.Path("lide"), cache = folder.Path("cache/kalmora");
  ASSERT_EQ(ReadPeopleFolder(lide, cache).contacts.size(), kMostContacts - 10);
  std::string twenty;
  for (int i = 0; i < 20; ++i) twenty += Card("C" + std::to_string(i));
  folder.Write("lide/1.vcf", twenty);
  SetModified(folder.Path("lide/1.vcf"), Now() - 60);

  TNameDayTable nameDays;
  nameDays.Slot(TDay{1}, TMonth{3}) = "C3, C12";
  const TCalendarDate date{2025, 3, 1};
  TOnlyOn onlyOn{nameDays, std::span(&date, 1)};
  std::size_t seen = 0;
  std::string sieved = Described(ReadPeopleFolder(lide, cache, &onlyOn, &seen));
  EXPECT_EQ(sieved, Described(ReadPeopleFolder(lide)));
  EXPECT_EQ(seen, kMostContacts);
}

}  // namespace
}  // namespace kalmora
