#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "daylist/data_model.h"
#include "daylist/date_text.h"
#include "daylist/moment.h"

namespace kalmora {

// The marker of a row; its value is the index of the marker image.
enum TDayMarker : int { dmNone = -1, dmToday = 0, dmWeekend = 1 };

struct TDayRow {
  std::int32_t offset = 0;  // days from today
  TMoment date = 0;
  TDayMarker marker = dmNone;
  std::string dateText;
  std::string nameDayText;
  std::string notesText;
};

struct TDayList {
  std::string statusText;
  std::string captionText;
  std::vector<TDayRow> rows;
  bool stayOpen = false;
};

// The offsets of the list's rows: `count` consecutive offsets from `first`.
// Held in 64 bits so that no setting can make the range wrap around.
struct TRowRange {
  std::int64_t first = 0;
  std::int64_t count = 0;
};

std::string StatusText(std::int32_t daysLived);
std::string CaptionText(TMoment today, const TDateConventions& conventions);

TRowRange RowOffsets(const TSettings& settings);

// How many rows of `range`, from its start, fall within the years 1 to 9999:
// the row after them is where a build stops with TDateEncodeError.
std::int64_t BuildableRowCount(TRowRange range, TMoment today);

TDayMarker MarkerFor(std::int64_t offset, TMoment date);
TDayRow BuildRow(std::int64_t offset, TMoment today, const TNameDayTable& nameDays,
                 const TNoteList& notes);
bool CountsForStayOpen(const TDayRow& row, const TSettings& settings);

// Whether any of the rows that count for staying open has notes; the same
// answer as CountsForStayOpen over every buildable row, without building them.
bool AnyWatchedNotes(const TSettings& settings, TMoment today, const TNoteList& notes);

// The whole build into `list`, whose earlier rows are dropped first; on
// TDateEncodeError it keeps the rows built before the failing one.
void BuildDayList(const TSettings& settings, const TNameDayTable& nameDays,
                  const TNoteList& notes, const TDateConventions& conventions, TMoment now,
                  TDayList& list);
TDayList BuildDayList(const TSettings& settings, const TNameDayTable& nameDays,
                      const TNoteList& notes, const TDateConventions& conventions,
                      TMoment now);

}  // namespace kalmora
