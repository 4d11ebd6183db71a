/*
 * Works out the rows of the day list around today: the dates they cover and each row's marker,
 * date text, name days, holiday and notes. The settings give a range of day offsets, the
 * calendar's limits cut it to a count, and the view turns an index into an offset, then a date,
 * then the texts. It keeps pointers to the structures it reads, so these must outlive it. A caller
 * walks the indexes below Count() and then calls ThrowIfCut().
 */
#include "daylist/day_list.h"

#include <algorithm>

#include "daylist/errors.h"
#include "daylist/text_limits.h"

namespace kalmora {
namespace {

// Products wrap around as two's complement, as 32-bit arithmetic does.
std::int32_t Times(std::int32_t n, std::uint32_t factor) {
  // The product is made unsigned because signed overflow is undefined: 1491309 days times 1440 is
  // 2147484960, which comes out as -2147482336.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(n) * factor);
}

// Offsets below this one count for staying open.
std::int64_t WatchLimit(const TSettings& settings) {
  return static_cast<std::int64_t>(settings.watchDays) - settings.pastDays;
}

TDayMarker MarkerFor(std::int64_t offset, TMoment date, const THoliday& holiday) {
  // The order of the tests ranks the markers: today hides a holiday, and a holiday hides a
  // weekend.
  if (offset == 0) return dmToday;
  if (holiday.IsDayOff()) return dmHoliday;
  return IsWeekend(date) ? dmWeekend : dmNone;
}

// Only March and April hold the holidays that move with Easter, and no fixed
// one: there the holiday's other name is the movable one.
std::string_view MovableNameOf(const TCalendarDate& date, const THoliday& holiday) {
  return date.month == 3 || date.month == 4 ? holiday.otherName : std::string_view{};
}

}  // namespace

std::string StatusText(std::int32_t daysLived) {
  return "Už jsi prožil " + std::to_string(daysLived) + " dní, což je přibližně " +
         std::to_string(Times(daysLived, 24)) + " hodin nebo " +
         std::to_string(Times(daysLived, 24 * 60)) + " minut";
}

std::string CaptionText(TMoment today, const TDateConventions& conventions) {
  return NameDayField(CaptionDateText(today, conventions),
                      HolidayName(HolidayOn(SplitDate(today))));
}

TRowRange RowOffsets(const TSettings& settings) {
  // Past days are part of the count: 2 past and 10 listed days give offsets -2 to 7. Widening
  // before the minus keeps the smallest int from overflowing, and a negative list length means no
  // rows.
  return {-static_cast<std::int64_t>(settings.pastDays), std::max(settings.listDays, 0)};
}

std::int64_t BuildableRowCount(TRowRange range, TMoment today) {
  std::int64_t todayNumber = DayNumber(today);
  std::int64_t lowest = kFirstDayNumber - todayNumber;
  std::int64_t highest = kLastDayNumber - todayNumber;
  // A start outside the calendar gives no rows, even if later offsets would lie inside. Otherwise,
  // with 3 days left after today and a start at -2, 10 wanted rows become 3 + 2 + 1 = 6.
  if (range.count <= 0 || range.first < lowest || range.first > highest) return 0;
  return std::min(range.count, highest - range.first + 1);
}

TDayMarker MarkerFor(std::int64_t offset, TMoment date) {
  if (offset == 0) return dmToday;
  return MarkerFor(offset, date, HolidayOn(SplitDate(date)));
}

std::string NameDayFieldFor(const TCalendarDate& date, const TNameDayTable& nameDays) {
  return NameDayField(NameDayFor(date, nameDays), MovableHolidayName(date));
}

// The qualifier is needed: inside the class the plain name finds this member, not the free
// function.
std::string TDayRow::NameDayField() const { return kalmora::NameDayField(nameDayText, holiday); }

void TDayRow::ForEachNameDayPiece(const std::function<void(std::string_view)>& piece) const {
  piece(nameDayText);
  if (holiday.empty()) return;
  if (!nameDayText.empty()) piece(", ");
  piece(holiday);
}

// count_ is worked out from range_, which must therefore stay declared before it in the class.
TDayListView::TDayListView(const TSettings& settings, const TNameDayTable& nameDays,
                           const TNoteList& notes, TMoment today, const TDayTexts* people)
    : settings_(&settings),
      nameDays_(&nameDays),
      notes_(&notes),
      people_(people),
      today_(today),
      range_(RowOffsets(settings)),
      count_(BuildableRowCount(range_, today)) {}

TMoment TDayListView::DateOf(std::int64_t index) const {
  return DateAtOffset(range_.first + index, today_);
}

TDayMarker TDayListView::MarkerOf(std::int64_t index) const {
  return MarkerFor(range_.first + index, DateOf(index));
}

std::string TDayListView::DateTextOf(std::int64_t index) const {
  return RowDateText(DateOf(index));
}

std::string TDayListView::NameDayFieldOf(std::int64_t index, std::size_t limit) const {
  TCalendarDate date = SplitDate(DateOf(index));
  std::string_view names = NameDayFor(date, *nameDays_);
  return NameDayField(names.substr(0, limit), MovableHolidayName(date));
}

THoliday TDayListView::HolidayOf(std::int64_t index) const {
  return HolidayOn(SplitDate(DateOf(index)));
}

std::string TDayListView::NotesOf(std::int64_t index, std::size_t limit) const {
  return NotesOn(SplitDate(DateOf(index)), limit);
}

std::string TDayListView::NotesOn(const TCalendarDate& date, std::size_t limit) const {
  return NotesAndTextsFor(date, *notes_, people_, limit);
}

std::string NotesAndTextsFor(const TCalendarDate& date, const TNoteList& notes,
                             const TDayTexts* people, std::size_t limit) {
  std::string text = NotesFor(date, notes, limit);
  if (!people || text.size() >= limit || !people->AnyOn(date)) return text;
  if (!text.empty()) text += " | ";
  people->ForEachPiece(date, [&](std::string_view piece) {
    if (text.size() < limit) text.append(Utf8Prefix(piece, limit - text.size()));
  });
  return text;
}

TDayRow TDayListView::Row(std::int64_t index, std::size_t notesLimit) const {
  std::int64_t offset = range_.first + index;
  TMoment date = DateOf(index);
  TCalendarDate split = SplitDate(date);
  THoliday holiday = HolidayOn(split);
  return {static_cast<std::int32_t>(offset),
          date,
          MarkerFor(offset, date, holiday),
          RowDateText(split),
          NameDayFor(split, *nameDays_),
          NotesOn(split, notesLimit),
          holiday,
          MovableNameOf(split, holiday)};
}

void TDayListView::ForEachNotesPiece(std::int64_t index,
                                     const std::function<void(std::string_view)>& piece) const {
  TCalendarDate date = SplitDate(DateOf(index));
  notes_->ForEachPiece(DayOf(date), MonthOf(date), piece);
  if (!people_ || !people_->AnyOn(date)) return;
  // The separator goes out only between two texts, the same rule NotesAndTextsFor follows when it
  // joins them.
  if (AnyNotesOn(date, *notes_)) piece(" | ");
  people_->ForEachPiece(date, piece);
}

bool TDayListView::HasNotes(std::int64_t index) const {
  TCalendarDate date = SplitDate(DateOf(index));
  return AnyNotesOn(date, *notes_) || (people_ && people_->AnyOn(date));
}

bool TDayListView::StayOpen() const { return FirstStayingRow().has_value(); }

std::optional<std::int64_t> TDayListView::FirstStayingRow() const {
  // A view made without arguments has null pointers and ends here, before settings_ is read. So
  // does one with no note texts and no people, which spares the walk.
  if (!notes_ || (!notes_->AnyTexts() && !people_)) return std::nullopt;
  // The rows before the watch limit, as indexes.
  std::int64_t watched = std::min(count_, WatchLimit(*settings_) - range_.first);
  // With 2 past and 7 watched days the limit is offset 5 and the first offset is -2, so indexes 0
  // to 6 are tried.
  for (std::int64_t index = 0; index < watched; ++index)
    if (HasNotes(index)) return index;
  return std::nullopt;
}

void TDayListView::ThrowIfCut() const {
  // A view without arguments has 0 for both counts and does not throw.
  if (count_ < range_.count) throw TDateEncodeError();
}

}  // namespace kalmora
