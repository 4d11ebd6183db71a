#include "window/window_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE names a function outside every namespace.
static void RegisterResources() { Q_INIT_RESOURCE(resources); }

namespace kalmora {

void RegisterWindowResources() { RegisterResources(); }

}  // namespace kalmora
