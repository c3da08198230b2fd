// Values the core writes down itself because it never sees <windows.h>: checked here against
// the system's own, so a wrong number fails the Windows build instead of a message going unseen.
#include "platform/win32/Win32Api.h"

namespace platform::win32::sdk {
inline constexpr auto WM_SIZE_ = WM_SIZE;
inline constexpr auto WM_WINDOWPOSCHANGED_ = WM_WINDOWPOSCHANGED;
inline constexpr auto WM_SYSCOMMAND_ = WM_SYSCOMMAND;
inline constexpr auto SIZE_MINIMIZED_ = SIZE_MINIMIZED;
inline constexpr auto SC_MINIMIZE_ = SC_MINIMIZE;
inline constexpr auto SC_RESTORE_ = SC_RESTORE;
}  // namespace platform::win32::sdk
#undef WM_SIZE
#undef WM_WINDOWPOSCHANGED
#undef WM_SYSCOMMAND
#undef SIZE_MINIMIZED
#undef SC_MINIMIZE
#undef SC_RESTORE

#include "app/Unit1.h"
#include "tray/CoolTrayIcon.h"
#include "tray/WindowMessages.h"

namespace platform::win32::sdk {
static_assert(::app::CSIDL_APPDATA == CSIDL_APPDATA_);
static_assert(::tray::msg::WM_SIZE == WM_SIZE_);
static_assert(::tray::msg::WM_SHOWWINDOW == WM_SHOWWINDOW_);
static_assert(::tray::msg::WM_WINDOWPOSCHANGED == WM_WINDOWPOSCHANGED_);
static_assert(::tray::msg::WM_SYSCOMMAND == WM_SYSCOMMAND_);
static_assert(::tray::msg::SIZE_MINIMIZED == SIZE_MINIMIZED_);
static_assert(::tray::msg::SC_MINIMIZE == SC_MINIMIZE_);
static_assert(::tray::msg::SC_RESTORE == SC_RESTORE_);
// The icon's callback message lies in the range Windows leaves to applications.
static_assert(::tray::TrayCallbackMessage >= WM_USER && ::tray::TrayCallbackMessage < WM_APP);
}  // namespace platform::win32::sdk
