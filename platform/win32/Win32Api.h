#pragma once
// The one door of the Windows backend to <windows.h>. Windows defines as macros many names
// that the seam and the component model declare as constants or methods (MB_OK, NIM_ADD,
// ERROR_*, MessageBox, GetPrivateProfileString...): their values are kept here under a
// trailing underscore, the macros are removed, and the seam's values are checked against
// Windows' own. Backend files include this header, never <windows.h> itself.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstddef>

// Constants named alike on both sides: X(name, namespace of the seam's constant).
#define TOVRA_WIN32_SHARED_CONSTANTS(X)                                                        \
    X(MB_OK, platform) X(MB_ICONERROR, platform) X(MB_ICONINFORMATION, platform)               \
    X(MB_TOPMOST, platform) X(IDOK, platform) X(INFINITE, platform)                            \
    X(ERROR_FILE_NOT_FOUND, platform) X(ERROR_PATH_NOT_FOUND, platform)                        \
    X(ERROR_ACCESS_DENIED, platform) X(ERROR_SHARING_VIOLATION, platform)                      \
    X(ERROR_INVALID_PARAMETER, platform) X(ERROR_BUFFER_OVERFLOW, platform)                    \
    X(ERROR_DISK_FULL, platform) X(ERROR_INVALID_NAME, platform)                               \
    X(NIM_ADD, platform) X(NIM_MODIFY, platform) X(NIM_DELETE, platform)                       \
    X(NIM_SETFOCUS, platform) X(NIM_SETVERSION, platform)                                      \
    X(NIF_MESSAGE, platform) X(NIF_ICON, platform) X(NIF_TIP, platform) X(NIF_INFO, platform)  \
    X(NIIF_NONE, platform) X(NIIF_INFO, platform) X(NIIF_WARNING, platform)                    \
    X(NIIF_ERROR, platform) X(NIIF_USER, platform)                                             \
    X(WM_MOUSEMOVE, platform) X(WM_LBUTTONDOWN, platform) X(WM_LBUTTONUP, platform)            \
    X(WM_LBUTTONDBLCLK, platform) X(WM_RBUTTONDOWN, platform) X(WM_RBUTTONUP, platform)        \
    X(WM_MBUTTONDOWN, platform) X(WM_MBUTTONUP, platform) X(WM_CONTEXTMENU, platform)          \
    X(NIN_SELECT, platform) X(NIN_KEYSELECT, platform) X(NIN_BALLOONSHOW, platform)            \
    X(NIN_BALLOONHIDE, platform) X(NIN_BALLOONTIMEOUT, platform)                               \
    X(NIN_BALLOONUSERCLICK, platform) X(WM_NULL, platform) X(WM_DESTROY, platform)             \
    X(WM_CLOSE, platform) X(WM_QUERYENDSESSION, platform) X(WM_QUIT, platform)                 \
    X(WM_ENDSESSION, platform) X(WM_NCDESTROY, platform)                                       \
    X(SW_SHOWNORMAL, platform) X(SW_SHOWMAXIMIZED, platform) X(SW_RESTORE, platform)           \
    X(DEFAULT_CHARSET, ui) X(WM_SHOWWINDOW, ui)

namespace platform::win32::sdk {
#define TOVRA_WIN32_KEEP(name, ns) inline constexpr auto name##_ = name;
TOVRA_WIN32_SHARED_CONSTANTS(TOVRA_WIN32_KEEP)
#undef TOVRA_WIN32_KEEP
inline constexpr int CSIDL_APPDATA_ = CSIDL_APPDATA;  // the program names it as well
// Error codes of the profile files that Windows also names.
inline constexpr DWORD ERROR_BAD_FILE_TYPE_ = ERROR_BAD_FILE_TYPE;
inline constexpr DWORD ERROR_FILE_TOO_LARGE_ = ERROR_FILE_TOO_LARGE;
inline constexpr DWORD WAIT_TIMEOUT_ = WAIT_TIMEOUT;
constexpr COLORREF RGB_(int r, int g, int b) { return RGB(r, g, b); }
}  // namespace platform::win32::sdk

// The constants.
#undef MB_OK
#undef MB_ICONERROR
#undef MB_ICONINFORMATION
#undef MB_TOPMOST
#undef IDOK
#undef INFINITE
#undef ERROR_FILE_NOT_FOUND
#undef ERROR_PATH_NOT_FOUND
#undef ERROR_ACCESS_DENIED
#undef ERROR_SHARING_VIOLATION
#undef ERROR_INVALID_PARAMETER
#undef ERROR_BUFFER_OVERFLOW
#undef ERROR_DISK_FULL
#undef ERROR_INVALID_NAME
#undef NIM_ADD
#undef NIM_MODIFY
#undef NIM_DELETE
#undef NIM_SETFOCUS
#undef NIM_SETVERSION
#undef NIF_MESSAGE
#undef NIF_ICON
#undef NIF_TIP
#undef NIF_INFO
#undef NIIF_NONE
#undef NIIF_INFO
#undef NIIF_WARNING
#undef NIIF_ERROR
#undef NIIF_USER
#undef WM_MOUSEMOVE
#undef WM_LBUTTONDOWN
#undef WM_LBUTTONUP
#undef WM_LBUTTONDBLCLK
#undef WM_RBUTTONDOWN
#undef WM_RBUTTONUP
#undef WM_MBUTTONDOWN
#undef WM_MBUTTONUP
#undef WM_CONTEXTMENU
#undef NIN_SELECT
#undef NIN_KEYSELECT
#undef NIN_BALLOONSHOW
#undef NIN_BALLOONHIDE
#undef NIN_BALLOONTIMEOUT
#undef NIN_BALLOONUSERCLICK
#undef WM_NULL
#undef WM_DESTROY
#undef WM_CLOSE
#undef WM_QUERYENDSESSION
#undef WM_QUIT
#undef WM_ENDSESSION
#undef WM_NCDESTROY
#undef SW_SHOWNORMAL
#undef SW_SHOWMAXIMIZED
#undef SW_RESTORE
#undef DEFAULT_CHARSET
#undef WM_SHOWWINDOW
#undef CSIDL_APPDATA
#undef ERROR_BAD_FILE_TYPE
#undef ERROR_FILE_TOO_LARGE
#undef WAIT_TIMEOUT
#undef RGB
// The A/W switches named like methods of the seam and the component model: the backend
// calls the W functions by their full names.
#undef MessageBox
#undef FormatMessage
#undef GetPrivateProfileString
#undef WritePrivateProfileString
#undef ShellExecute
#undef Shell_NotifyIcon
#undef RegisterWindowMessage
#undef FindResource
#undef TextOut
#undef GetObject
#undef RegisterClass

#include "platform/Platform.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Forms.h"

namespace platform::win32::sdk {
#define TOVRA_WIN32_CHECK(name, ns)                                                            \
    static_assert(static_cast<long long>(::ns::name) == static_cast<long long>(name##_),      \
                  #name " differs from Windows' value");
TOVRA_WIN32_SHARED_CONSTANTS(TOVRA_WIN32_CHECK)
#undef TOVRA_WIN32_CHECK
static_assert(::ui::RGB(0x12, 0x34, 0x56) == RGB_(0x12, 0x34, 0x56));
// The profile layer's own names for codes Windows gives the same meaning.
static_assert(::platform::ERROR_NOT_REGULAR_FILE == ERROR_BAD_FILE_TYPE_);
static_assert(::platform::ERROR_FILE_TOO_BIG == ERROR_FILE_TOO_LARGE_);
static_assert(::platform::ERROR_LOCK_TIMEOUT == WAIT_TIMEOUT_);
// The seam's record keeps the layout of the shell's version-2 record (balloons, no GUID), the
// size the shell is told in cbSize.
static_assert(sizeof(::platform::NotifyIconData) == 952);
static_assert(sizeof(::platform::NotifyIconData) == NOTIFYICONDATAW_V2_SIZE);
static_assert(offsetof(::platform::NotifyIconData, szTip) == offsetof(NOTIFYICONDATAW, szTip));
static_assert(offsetof(::platform::NotifyIconData, szInfo) == offsetof(NOTIFYICONDATAW, szInfo));
static_assert(offsetof(::platform::NotifyIconData, szInfoTitle) ==
              offsetof(NOTIFYICONDATAW, szInfoTitle));
static_assert(offsetof(::platform::NotifyIconData, dwInfoFlags) ==
              offsetof(NOTIFYICONDATAW, dwInfoFlags));
}  // namespace platform::win32::sdk
