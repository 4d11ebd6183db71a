#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "daylist/data_model.h"
#include "daylist/date_text.h"
#include "daylist/day_texts.h"
#include "files/file_names.h"
#include "writing/note_merging.h"

namespace kalmora {

// Whether a load may write: the window creates the settings file with the
// defaults when there is none, and merges the conflict copies of the notes
// that wait; the text outputs write nothing, take the defaults in memory and
// only find the copies.
enum class TSettingsAccess { saCreateWhenMissing, saReadOnly };

// What a front end loaded from the working folder: its own, for as long as
// it shows it.
struct TLoadedFolder {
  TSettings settings;
  TNameDayTable nameDays;
  TNoteList notes;
  // The conflict copies of the notes: merged by a load that may write,
  // found waiting by one that may not.
  std::vector<TCopyMerge> copies;
  // The days of the user's contacts (lide/), read after the name days, and
  // the cards that could not be read, as the user is told of them.
  std::shared_ptr<const TDayTexts> people;
  std::vector<std::string> peopleWarnings;
  // The conflict copies of the settings and the name days: never merged.
  std::vector<std::string> unmergedCopies;
};

// A file of a folder by its path, with one "/" between them.
std::string InFolder(const std::string& folder, const std::string& name);

// One load of the working folder `folder`, as every front end reads it: the
// settings, then `settingsTaken` (where the window applies them, so that
// they hold even when a later file fails), then the name days, the
// conflict copies of the notes and the notes. `now` is the one reading of the clock that the whole
// load goes by. Raises the files' errors where they arise, after the effects of the steps before.
// With `onlyNameDayOf`, the name days hold that day's names alone.
void LoadWorkingFolder(const std::string& folder, TSettingsAccess access,
                       const TDateConventions& conventions, TMoment now, TLoadedFolder& loaded,
                       const std::function<void()>& settingsTaken = {},
                       std::optional<TCalendarDate> onlyNameDayOf = std::nullopt);

}  // namespace kalmora
