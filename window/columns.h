#pragma once

namespace kalmora {

// The list's columns, as the window description lays them out.
enum TColumn : int { kMarkerColumn, kDateColumn, kNameDayColumn, kNotesColumn, kColumnCount };

}  // namespace kalmora
