#include "daylist/note_list.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>

namespace kalmora {
namespace {

// Texts are kept in blocks of this size, so that a million short texts cost
// a million short copies and no reallocation doubles the memory on the way;
// a longer text gets a block of its own. The first blocks are smaller, so
// that a few notes take a few pages.
constexpr std::size_t kTextBlock = 1 << 20;
constexpr std::size_t kFirstTextBlock = 4096;

// The size of the block after `count` blocks: doubling up to kTextBlock.
std::size_t TextBlockAfter(std::size_t count) {
  return count >= 8 ? kTextBlock : std::min(kTextBlock, kFirstTextBlock << count);
}

// Of a date: a day 1-31 of a month 1-12.
std::size_t SlotIndex(TDay day, TMonth month) {
  return (unsigned{month} - 1) * 31 + (unsigned{day} - 1);
}
std::size_t DayIndex(TDay day) { return unsigned{day} - 1; }
std::size_t MonthIndex(TMonth month) { return unsigned{month} - 1; }

}  // namespace

TNoteList::TIndex* TNoteList::IndexFor(TDay day, TMonth month) {
  if (month > TMonth{12} || day > TDay{31}) return nullptr;  // a date no month has: never shown
  if (month.IsEvery() && day.IsEvery()) return &onEveryDay_;
  if (month.IsEvery()) return &onDayOfEveryMonth_[DayIndex(day)];
  if (day.IsEvery()) return &onEveryDayOfMonth_[MonthIndex(month)];
  return &onDate_[SlotIndex(day, month)];
}

std::string_view TNoteList::StoreText(std::string_view text, std::uint32_t& block,
                                      std::uint32_t& offset) {
  bool ownBlock = text.size() > kTextBlock / 4;
  if (ownBlock || blocks_.empty() || blocks_.back().capacity - blocks_.back().size < text.size()) {
    std::size_t capacity =
        ownBlock ? text.size() : std::max(text.size(), TextBlockAfter(blocks_.size()));
    blocks_.push_back({std::make_unique_for_overwrite<char[]>(capacity), 0, capacity});
  }
  TTextBlock& current = blocks_.back();
  block = static_cast<std::uint32_t>(blocks_.size() - 1);
  offset = static_cast<std::uint32_t>(current.size);
  if (!text.empty()) std::memcpy(current.bytes.get() + current.size, text.data(), text.size());
  current.size += text.size();
  return {current.bytes.get() + offset, text.size()};
}

void TNoteList::Clear() {
  if (stored_.empty() && blocks_.empty()) return;  // a new list already
  *this = TNoteList{};
}

void TNoteList::Append(const tpoznamka& note) { Append(note.day, note.month, note.text); }

void TNoteList::Append(TDay day, TMonth month, std::string_view text) {
  constexpr std::size_t kMost = std::numeric_limits<std::uint32_t>::max();
  if (stored_.size() == kMost || text.size() > kMost) throw std::bad_alloc();
  TStoredNote stored{0, 0, static_cast<std::uint32_t>(text.size()), day, month};
  StoreText(text, stored.block, stored.offset);
  if (TIndex* index = IndexFor(day, month)) {
    index->positions.push_back(static_cast<std::uint32_t>(stored_.size()));
    if (!text.empty()) index->anyTexts = anyTexts_ = true;
  }
  stored_.push_back(stored);
}

std::string_view TNoteList::TextAt(std::size_t index) const {
  const TStoredNote& stored = stored_[index];
  return {blocks_[stored.block].bytes.get() + stored.offset, stored.length};
}

bool TNoteList::AnyTextsOn(TDay day, TMonth month) const {
  return onDate_[SlotIndex(day, month)].anyTexts || onDayOfEveryMonth_[DayIndex(day)].anyTexts ||
         onEveryDayOfMonth_[MonthIndex(month)].anyTexts || onEveryDay_.anyTexts;
}

void TNoteList::VisitTexts(TDay day, TMonth month,
                           const std::function<bool(std::string_view)>& text) const {
  // The four indexes of the date, merged by file position.
  const std::vector<std::uint32_t>* indexes[] = {
      &onDate_[SlotIndex(day, month)].positions, &onDayOfEveryMonth_[DayIndex(day)].positions,
      &onEveryDayOfMonth_[MonthIndex(month)].positions, &onEveryDay_.positions};
  std::size_t next[4] = {0, 0, 0, 0};
  for (;;) {
    int earliest = -1;
    for (int i = 0; i < 4; ++i)
      if (next[i] < indexes[i]->size() &&
          (earliest < 0 || (*indexes[i])[next[i]] < (*indexes[earliest])[next[earliest]]))
        earliest = i;
    if (earliest < 0 || !text(TextAt((*indexes[earliest])[next[earliest]++]))) return;
  }
}

std::string TNoteList::Joined(TDay day, TMonth month, std::size_t limit) const {
  std::string joined;
  if (limit == 0) return joined;
  VisitTexts(day, month, [&](std::string_view text) {
    if (!joined.empty()) joined += " | ";
    joined.append(text.substr(0, limit - std::min(limit, joined.size())));
    return joined.size() < limit;
  });
  if (joined.size() > limit) joined.resize(limit);
  return joined;
}

// A separator goes before a text once the joined text so far is not empty.
void TNoteList::ForEachPiece(TDay day, TMonth month,
                             const std::function<void(std::string_view)>& piece) const {
  bool started = false;
  VisitTexts(day, month, [&](std::string_view text) {
    if (started) piece(" | ");
    piece(text);
    started = started || !text.empty();
    return true;
  });
}

std::string NotesFor(TMoment date, const TNoteList& notes) {
  return NotesFor(SplitDate(date), notes);
}

std::string NotesFor(const TCalendarDate& date, const TNoteList& notes) {
  return notes.Joined(DayOf(date), MonthOf(date));
}

std::string NotesFor(const TCalendarDate& date, const TNoteList& notes, std::size_t limit) {
  return notes.Joined(DayOf(date), MonthOf(date), limit);
}

bool AnyNotesOn(const TCalendarDate& date, const TNoteList& notes) {
  return notes.AnyTextsOn(DayOf(date), MonthOf(date));
}

}  // namespace kalmora
