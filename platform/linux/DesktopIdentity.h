#pragma once
// How the desktop knows the program's windows: the desktop entry they belong to (Wayland's
// app_id, startup notification) and the icon every window of the program shows.
#include "platform/Resources.h"

namespace platform::linux_ {

// The name of the installed desktop entry, without ".desktop".
inline constexpr const char* kDesktopEntryName = "qv-tovra";

// Call once the QApplication exists. The icon comes from the icon theme when the program is
// installed, else from the picture carried in the executable.
void applyDesktopIdentity(Resources& resources);

}  // namespace platform::linux_
