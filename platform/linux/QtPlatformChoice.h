#pragma once
// Which of the toolkit's window-system plugins the program starts with.
#include <string>

namespace platform::linux_ {

// The QT_QPA_PLATFORM list for this session: the user's own choice first when there is one,
// then the native plugin of the session (wayland in a Wayland session, xcb otherwise), then the
// other one, which the toolkit tries in turn when a plugin is missing or cannot connect.
std::string platformPluginOrder(const char* userChoice, bool waylandSession);

// Sets QT_QPA_PLATFORM by that order; call before the application object exists.
void choosePlatformPlugin();

}  // namespace platform::linux_
