#pragma once

namespace kalmora {

// The window's images and icon are compiled into this static library, whose
// resources must be registered by hand before they are first used.
void RegisterWindowResources();

}  // namespace kalmora
