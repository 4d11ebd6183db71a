#pragma once

#include <QIcon>

namespace kalmora {

// The window's sizes of the icon: what title bars and task switchers draw,
// each once. Docks and menus take the larger ones from the icon theme by the
// desktop entry's name.
inline constexpr int kWindowIconSizes[] = {16, 24, 32, 48, 64};

// Kalmora's own icon, compiled in, each size read only when something asks
// for it: the offscreen platform never does, X11 does once the window shows.
QIcon ShippedIcon();

// An icon of the window's sizes, each once, drawn from `icon` (an icon
// theme's, which has sizes of its own).
QIcon InWindowSizes(const QIcon& icon);

}  // namespace kalmora
