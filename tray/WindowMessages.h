#pragma once
// The window messages and values the tray's ties to the application's windows react to,
// numbered as Windows numbers them (the Windows backend checks them against its own).
#include <cstdint>

namespace tray::msg {

constexpr uint32_t WM_SIZE = 0x05, WM_SHOWWINDOW = 0x18, WM_WINDOWPOSCHANGED = 0x47,
                   WM_SYSCOMMAND = 0x112;
constexpr uint64_t SIZE_MINIMIZED = 1, SC_MINIMIZE = 0xF020, SC_RESTORE = 0xF120;

}  // namespace tray::msg
