#include "daylist/note_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "daylist/huge_pages.h"

namespace kalmora {
namespace {

// The notes of an index are kept in blocks, each a quarter of what the
// index holds so far, so that room not yet filled stays under a quarter of
// the notes and no reallocation doubles the memory on the way. Past a huge
// page a block is whole huge pages, each taken with one page fault instead
// of 512: a million notes fill some 20 MB.
constexpr std::size_t kFirstBlock = 64;
constexpr std::size_t kLargestBlock = 8 * kHugePage;

std::size_t BlockAfter(std::size_t bytes) {
  std::size_t size = std::clamp(bytes / 4, kFirstBlock, kLargestBlock);
  return size < kHugePage ? size : size / kHugePage * kHugePage;
}

}  // namespace

void TNoteList::TFreeBlock::operator()(char* bytes) const { std::free(bytes); }

// Left unfilled: every byte of a block is written before it is read.
TNoteList::TBlock TNoteList::NewBlock(std::size_t capacity) {
  void* bytes = capacity % kHugePage == 0 ? HugePagesRoom(capacity) : std::malloc(capacity);
  if (!bytes) throw std::bad_alloc();
  return {std::unique_ptr<char[], TFreeBlock>(static_cast<char*>(bytes)), 0, capacity};
}

void TNoteList::Store(TIndex& index, std::uint32_t position, std::string_view text) {
  const char* stored = text.data();
  if (text.size() > kLongText) {  // kept apart: the notes stay close together
    longTexts_.push_back(std::make_unique_for_overwrite<char[]>(text.size()));
    stored = longTexts_.back().get();
    std::memcpy(longTexts_.back().get(), text.data(), text.size());
  }
  std::size_t size = RecordSize(text.size());
  std::vector<TBlock>& blocks = index.blocks;
  if (blocks.empty() || blocks.back().capacity - blocks.back().size < size) {
    blocks.push_back(NewBlock(std::max(size, BlockAfter(index.bytes))));
  }
  TBlock& current = blocks.back();
  char* at = current.bytes.get() + current.size;
  TNoteHeader header{position, static_cast<std::uint32_t>(text.size())};
  std::memcpy(at, &header, sizeof header);
  if (text.size() > kLongText)
    std::memcpy(at + sizeof header, &stored, sizeof stored);
  else if (!text.empty())
    std::memcpy(at + sizeof header, text.data(), text.size());
  current.size += size;
  index.bytes += size;
}

void TNoteList::Clear() {
  if (count_ == 0) return;  // a new list already
  Renew();
}

// Apart from Clear, whose every call would otherwise make room on the stack
// for a whole new list, pages of it that a load touches for nothing.
[[gnu::noinline]] void TNoteList::Renew() { *this = TNoteList{}; }

void TNoteList::Append(const tpoznamka& note) { Append(note.day, note.month, note.text); }

void TNoteList::AppendWithRoomMade(TDay day, TMonth month, std::string_view text) {
  if (count_ == kMostNotes || text.size() > kMostNotes) throw std::bad_alloc();
  auto position = static_cast<std::uint32_t>(count_);
  if (TIndex* index = IndexFor(day, month)) {
    Store(*index, position, text);
    if (!text.empty()) index->anyTexts = anyTexts_ = true;
  } else {
    unshownDates_.push_back({day, month});
    try {
      Store(unshown_, position, text);
    } catch (...) {
      unshownDates_.pop_back();
      throw;
    }
  }
  ++count_;
}

TNoteList::TIndex& TNoteList::TIndexes::Make(std::size_t number) {
  if (made_.empty()) made_.reserve(kIndexes);
  return *(where_[number] = &made_.emplace_back());
}

// The four indexes of a valid date, null where one has no note.
std::array<const TNoteList::TIndex*, 4> TNoteList::IndexesOf(TDay day, TMonth month) const {
  return {IndexFor(day, month), IndexFor(day, kEveryMonth), IndexFor(kEveryDay, month),
          IndexFor(kEveryDay, kEveryMonth)};
}

bool TNoteList::AnyTextsOn(TDay day, TMonth month) const {
  return std::ranges::any_of(IndexesOf(day, month),
                             [](const TIndex* index) { return index && index->anyTexts; });
}

template <typename Text>
void TNoteList::VisitTexts(TDay day, TMonth month, Text text) const {
  // The four indexes of the date, merged by file position.
  std::array<TCursor, 4> next{TCursor(), TCursor(), TCursor(), TCursor()};
  int open = 0;
  for (const TIndex* index : IndexesOf(day, month))
    if (index && !TCursor(*index).AtEnd()) next[static_cast<std::size_t>(open++)] = TCursor(*index);
  while (open > 1) {
    std::size_t earliest = 0;
    for (std::size_t i = 1; i < static_cast<std::size_t>(open); ++i)
      if (next[i].Header().position < next[earliest].Header().position) earliest = i;
    if (!text(next[earliest].Text())) return;
    next[earliest].Next();
    if (next[earliest].AtEnd()) next[earliest] = next[static_cast<std::size_t>(--open)];
  }
  // Most dates' notes are of one kind alone, or the rest are through.
  if (open == 1)
    for (TCursor& cursor = next[0]; !cursor.AtEnd(); cursor.Next())
      if (!text(cursor.Text())) return;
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
