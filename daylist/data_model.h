#pragma once
// The day data model: the settings, the name-day table, the note list and
// the process-wide records of them.
#include "daylist/name_day_table.h"
#include "daylist/note_list.h"
#include "daylist/records.h"
#include "daylist/settings.h"
