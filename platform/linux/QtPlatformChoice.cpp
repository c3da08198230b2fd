/*
 * Builds the plugin list for QT_QPA_PLATFORM and writes it back to the environment.
 * platformPluginOrder merges the user's entries with the session's two plugins, and
 * choosePlatformPlugin feeds it the current variable and session kind.
 */
#include "platform/linux/QtPlatformChoice.h"

#include <stdlib.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "platform/linux/DesktopBus.h"

namespace platform::linux_ {

std::string platformPluginOrder(const char* userChoice, bool wayland) {
    std::vector<std::string> order;
    auto add = [&order](const std::string& name) {
        // Skips empty entries and repeats, so a user value of "xcb;;xcb" in an X session gives
        // "xcb;wayland".
        if (!name.empty() && std::find(order.begin(), order.end(), name) == order.end())
            order.push_back(name);
    };
    if (userChoice) {
        std::istringstream in(userChoice);
        for (std::string name; std::getline(in, name, ';');) add(name);
    }
    // XWayland, where the session has it, serves when the Wayland plugin is missing.
    add(wayland ? "wayland" : "xcb");
    add(wayland ? "xcb" : "wayland");
    std::string joined;
    for (const auto& name : order) joined += (joined.empty() ? "" : ";") + name;
    return joined;
}

void choosePlatformPlugin() {
    std::string order = platformPluginOrder(getenv("QT_QPA_PLATFORM"), waylandSession());
    // Overwriting keeps the user's entries, since they lead the new list.
    setenv("QT_QPA_PLATFORM", order.c_str(), 1);
}

}  // namespace platform::linux_
