#pragma once

#include <functional>

#include "daylist/data_model.h"
#include "daylist/date_text.h"
#include "files/file_names.h"

namespace kalmora {

// Whether a load may write the settings file: the window creates it with the
// defaults when there is none; the text outputs write nothing and take the
// defaults in memory.
enum class TSettingsAccess { saCreateWhenMissing, saReadOnly };

// One load of the working folder, as every front end reads it: the settings,
// then `settingsTaken` (where the window applies them, so that they hold
// even when a later file fails), then the name days and the notes. `now` is
// the one reading of the clock that the whole load goes by. Raises the
// files' errors where they arise, after the effects of the steps before.
void LoadWorkingFolder(TSettingsAccess access, const TDateConventions& conventions, TMoment now,
                       TSettings& settings, TNameDayTable& nameDays, TNoteList& notes,
                       const std::function<void()>& settingsTaken = {});

}  // namespace kalmora
