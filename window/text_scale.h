#pragma once

#include <QList>
#include <QTableView>
#include <cstdint>

namespace kalmora {

// How much larger the desktop's text is than the text that the window's
// designed pixel sizes were made for: the largest of the ratios of line
// height, of the widest date and of the fixed columns' captions, and of the
// widths the style needs for a date cell and for those captions against
// their columns' designed widths; never below 1, so that the designed font
// keeps every size as it is. The list's model must be set, for its captions.
double DesktopTextScale(const QTableView& report, const QList<int>& designedWidths);

// A designed size, or one from the settings, at the desktop's text size.
std::int64_t ScaledPixels(std::int64_t pixels, double scale);

}  // namespace kalmora
