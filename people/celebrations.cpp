/*
 * Turns contacts and a name-day table into per-day lists of people, so a date is answered by
 * looking up its slot instead of scanning contacts. The constructor fills those lists once, and
 * the queries only read them, naming people by their index in `names_`. NameMark, TNameMarker and
 * TContactSieve make a cheaper preselection by comparing hashes of folded names. Both ways split
 * names with NamesOfDay and CelebratedNames and fold them with SearchForm, which keeps the sieve
 * from dropping someone the full lists would show.
 */
#include "people/celebrations.h"

#include <unordered_map>

#include "search/search_form.h"

namespace kalmora {
namespace {

// The names of a name-day text: "Adam, Eva" holds Adam and Eva.
std::vector<std::string_view> NamesOfDay(std::string_view text) {
  std::vector<std::string_view> names;
  while (!text.empty()) {
    std::size_t comma = text.find(',');
    std::string_view name = text.substr(0, comma);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (!name.empty()) names.push_back(name);
    // Must come before the step past the comma: npos + 1 wraps to 0, so the last name would be
    // taken forever.
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return names;
}

// The names a person celebrates: each word of N's given part, else FN's
// first word, and each nickname whole.
std::vector<std::string_view> CelebratedNames(const TContact& contact) {
  std::vector<std::string_view> names;
  auto words = [&](std::string_view text, bool firstOnly) {
    while (!text.empty()) {
      std::size_t end = text.find_first_of(" ,");
      // A separator in front gives end 0 and is skipped without a name: "Jana, Marie" gives Jana,
      // then an empty piece at the space, then Marie. With firstOnly the loop likewise goes on
      // until it has a real word.
      if (end != 0) names.push_back(text.substr(0, end));
      if (end == std::string_view::npos || (firstOnly && end != 0)) break;
      text.remove_prefix(end + 1);
    }
  };
  if (!contact.givenName.empty())
    words(contact.givenName, false);
  else
    words(contact.formattedName, true);
  for (const std::string& nickname : contact.nicknames) names.push_back(nickname);
  return names;
}

std::string ShownNameOf(const TContact& contact) {
  if (!contact.formattedName.empty()) return contact.formattedName;
  if (contact.givenName.empty()) return contact.familyName;
  if (contact.familyName.empty()) return contact.givenName;
  return contact.givenName + " " + contact.familyName;
}

}  // namespace

TCelebrations::TCelebrations(const std::vector<TContact>& contacts, const TNameDayTable& nameDays) {
  std::unordered_map<std::string, std::vector<std::uint16_t>> slotsOfName;
  for (unsigned month = 1; month <= 12; ++month)
    for (unsigned day = 1; day <= 31; ++day)
      for (std::string_view name : NamesOfDay(nameDays.Slot(TDay{day}, TMonth{month})))
        slotsOfName[SearchForm(name)].push_back(
            static_cast<std::uint16_t>(Index(TDay{day}, TMonth{month})));

  // Many people share a given name: each spelling is folded once.
  static const std::vector<std::uint16_t> kNoSlots;
  // The keys view the contacts' own strings and the values point into slotsOfName, which must not
  // change from here on. Spellings with no name day are remembered too, through kNoSlots.
  std::unordered_map<std::string_view, const std::vector<std::uint16_t>*> slotsOfSpelling;
  auto slotsOf = [&](std::string_view name) {
    auto [known, added] = slotsOfSpelling.try_emplace(name, &kNoSlots);
    if (added) {
      auto found = slotsOfName.find(SearchForm(name));
      if (found != slotsOfName.end()) known->second = &found->second;
    }
    return known->second;
  };
  names_.reserve(contacts.size());
  for (const TContact& contact : contacts) {
    auto person = static_cast<std::uint32_t>(names_.size());
    names_.push_back(ShownNameOf(contact));
    for (std::string_view name : CelebratedNames(contact)) {
      for (std::uint16_t slot : *slotsOf(name)) {
        std::vector<std::uint32_t>& people = nameDays_[slot];
        // People are added in rising order, so a repeat of this person can only be the last entry,
        // as when a given name and a nickname fold alike.
        if (people.empty() || people.back() != person) people.push_back(person);
      }
    }
    // Index checks nothing, so the birthday must already have a month of 1 to 12 and a day of 1 to
    // 31.
    if (const std::optional<TBirthday>& born = contact.birthday)
      birthdays_[Index(TDay{born->day}, TMonth{born->month})].push_back({person, born->year});
  }
}

std::vector<TCelebrations::TBorn> TCelebrations::BornOn(const TCalendarDate& date) const {
  std::vector<TBorn> born;
  auto add = [&](TDay day, TMonth month) {
    // An unknown year, stored as 0, passes this test as well.
    for (const TBorn& b : birthdays_[Index(day, month)])
      if (b.year <= date.year) born.push_back(b);  // not before they were born
  };
  add(DayOf(date), MonthOf(date));
  // On 28 February 2023 those born on the 29th are added after those born on the 28th; in 2024
  // they wait for their own day.
  if (date.month == 2 && date.day == 28 && !IsLeapYear(date.year)) add(TDay{29}, TMonth{2});
  return born;
}

// Birthdays are asked through BornOn, since a filled slot may hold only people born after the
// date, and 28 February may borrow from the 29th.
bool TCelebrations::AnyOn(const TCalendarDate& date) const {
  return !nameDays_[Index(DayOf(date), MonthOf(date))].empty() || !BornOn(date).empty();
}

void TCelebrations::ForEachPiece(const TCalendarDate& date,
                                 const std::function<void(std::string_view)>& piece) const {
  const std::vector<std::uint32_t>& celebrating = nameDays_[Index(DayOf(date), MonthOf(date))];
  if (!celebrating.empty()) {
    piece("svátek: ");
    for (std::size_t i = 0; i < celebrating.size(); ++i) {
      if (i > 0) piece(", ");
      piece(names_[celebrating[i]]);
    }
  }
  std::vector<TBorn> born = BornOn(date);
  if (born.empty()) return;
  if (!celebrating.empty()) piece(" | ");
  piece("narozeniny: ");
  for (std::size_t i = 0; i < born.size(); ++i) {
    if (i > 0) piece(", ");
    piece(names_[born[i].person]);
    // Born in 1979, a person gets " (46)" in 2025. The view passed on is valid only during the
    // call.
    if (born[i].year != 0) piece(" (" + std::to_string(date.year - born[i].year) + ")");
  }
}

// Cached entries are rewritten with their old marks, so a change to this hash or to SearchForm
// needs a new version in kMagic, or stale marks would make the sieve miss people.
std::uint32_t NameMark(std::string_view name) {
  // FNV-1a of the fold: the same on every run, as the cache outlives one.
  std::uint32_t mark = 2166136261u;
  for (char c : SearchForm(name)) mark = (mark ^ static_cast<unsigned char>(c)) * 16777619u;
  return mark;
}

std::vector<std::uint32_t> TNameMarker::MarksOf(const TContact& contact) {
  std::vector<std::uint32_t> marks;
  for (std::string_view name : CelebratedNames(contact)) {
    // `added`, not the value 0, tells a new spelling, as 0 could be a real mark.
    auto [known, added] = marks_.try_emplace(name, 0);
    if (added) known->second = NameMark(name);
    marks.push_back(known->second);
  }
  return marks;
}

TContactSieve::TContactSieve(const TNameDayTable& nameDays, std::span<const TCalendarDate> dates) {
  for (const TCalendarDate& date : dates) {
    // Years are not looked at here; BornOn later drops those not yet born.
    bornOn_[TCelebrations::Index(DayOf(date), MonthOf(date))] = true;
    // 29 February's birthdays fall on 28 February in common years.
    if (date.month == 2 && date.day == 28)
      bornOn_[TCelebrations::Index(TDay{29}, TMonth{2})] = true;
    for (std::string_view name : NamesOfDay(nameDays.Slot(DayOf(date), MonthOf(date))))
      marks_.push_back(NameMark(name));
  }
}

std::string TCelebrations::TextOn(const TCalendarDate& date) const {
  std::string text;
  ForEachPiece(date, [&](std::string_view piece) { text += piece; });
  return text;
}

}  // namespace kalmora
