#pragma once

#include <QIcon>

namespace kalmora {

// Kalmora's own icon, compiled in, each size read only when something asks
// for it: the offscreen platform never does, X11 does once the window shows.
QIcon ShippedIcon();

}  // namespace kalmora
