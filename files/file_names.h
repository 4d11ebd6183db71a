#pragma once

namespace kalmora {

// The three files of the working folder.
inline constexpr const char* kSettingsFile = "setup.ini";
inline constexpr const char* kNameDaysFile = "svatky.ini";
inline constexpr const char* kNotesFile = "poznamky.ini";
inline constexpr const char* kKalmoraFiles[] = {kSettingsFile, kNameDaysFile, kNotesFile};
// The folder of the user's contacts beside them, read and never written.
inline constexpr const char* kPeopleFolder = "lide";

}  // namespace kalmora
