#pragma once
// The day data model: the settings, the name-day table and the note list.
// Each front end keeps its own, loaded from the working folder.
#include "daylist/name_day_table.h"
#include "daylist/note_list.h"
#include "daylist/settings.h"
