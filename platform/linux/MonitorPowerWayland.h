#pragma once
// Display power through the Wayland compositor's own protocols.

namespace platform::linux_ {

// Every output on or off: wlr-output-power-management (sway and other wlroots desktops), else
// KDE's DPMS protocol. False when there is no compositor or it offers neither, or when the
// compositor refused, so that the caller can try the desktop's D-Bus services.
bool waylandMonitorPower(bool on);

}  // namespace platform::linux_
