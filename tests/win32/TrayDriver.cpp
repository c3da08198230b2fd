// The end-to-end tests' hand inside Wine: what the shell and the user would do to tovra.exe,
// done from a second process on the program's desktop.
//
// usage: tray_driver <desktop> <command>   (desktop "-": the process's own)
//   box       prints the texts of the program's open message box; exit 1 when none is open
//   answer    presses OK in that box; exit 1 when none is open
//   balloon   exit 0 while the shell shows a balloon, 1 otherwise
//   notify N  sends the tray icon's callback with code N, as the shell does for a click or a
//             balloon's notice (Wine never sends NIN_BALLOON*)
//   drop      removes the program's icon from the tray, as a dying tray host loses it
//   restart   broadcasts "TaskbarCreated", as a new taskbar does (Wine never does)
// Exit 2: bad usage, or the program's tray window is not there.
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// The program's one tray icon: the first id its tray component hands out, on the hidden
// window of the component's class, with the callback message the component asks for.
constexpr UINT IconId = 1;
constexpr UINT CallbackMessage = WM_USER + 0x400;
constexpr wchar_t HandlerClass[] = L"TovraTrayHandler";
constexpr wchar_t Caption[] = L"QV Tovra";

void PrintUtf8(const std::wstring& s) {
    int n = ::WideCharToMultiByte(CP_UTF8, 0, s.c_str(), int(s.size()), nullptr, 0, nullptr,
                                  nullptr);
    std::string out(size_t(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, s.c_str(), int(s.size()), out.data(), n, nullptr, nullptr);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fputc('\n', stdout);
}

std::wstring ClassOf(HWND w) {
    wchar_t cls[64] = {};
    ::GetClassNameW(w, cls, 64);
    return cls;
}

std::wstring TextOf(HWND w) {
    wchar_t text[512] = {};
    ::GetWindowTextW(w, text, 512);
    return text;
}

// The visible message box titled with the program's caption.
HWND FindBox() {
    HWND found = nullptr;
    ::EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
            if (!::IsWindowVisible(w) || ClassOf(w) != L"#32770" || TextOf(w) != Caption)
                return TRUE;
            *reinterpret_cast<HWND*>(lp) = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

bool BalloonShown() {
    bool found = false;
    ::EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
            if (!::IsWindowVisible(w) || ClassOf(w) != TOOLTIPS_CLASSW ||
                !(::GetWindowLongPtrW(w, GWL_STYLE) & TTS_BALLOON))
                return TRUE;
            *reinterpret_cast<bool*>(lp) = true;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

int Run(const std::wstring& command, const wchar_t* arg) {
    if (command == L"box" || command == L"answer") {
        HWND box = FindBox();
        if (!box) return 1;
        if (command == L"answer") {
            ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(box, IDOK)));
            return 0;
        }
        ::EnumChildWindows(
            box,
            [](HWND w, LPARAM) -> BOOL {
                if (ClassOf(w) == L"Static" && !TextOf(w).empty()) PrintUtf8(TextOf(w));
                return TRUE;
            },
            0);
        return 0;
    }
    if (command == L"balloon") return BalloonShown() ? 0 : 1;
    if (command == L"restart") {
        UINT taskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
        return ::PostMessageW(HWND_BROADCAST, taskbarCreated, 0, 0) ? 0 : 2;
    }
    HWND handler = ::FindWindowW(HandlerClass, nullptr);
    if (!handler) return 2;
    if (command == L"notify" && arg) {
        return ::PostMessageW(handler, CallbackMessage, IconId, LPARAM(std::wcstol(arg, nullptr, 0)))
                   ? 0
                   : 2;
    }
    if (command == L"drop") {
        NOTIFYICONDATAW nid{};
        nid.cbSize = NOTIFYICONDATAW_V2_SIZE;
        nid.hWnd = handler;
        nid.uID = IconId;
        return ::Shell_NotifyIconW(NIM_DELETE, &nid) ? 0 : 1;
    }
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    std::wstring desktop = argv[1];
    // Windows of a Wine desktop are seen only from a thread on that desktop.
    if (desktop != L"-") {
        HDESK d = ::OpenDesktopW(desktop.c_str(), 0, FALSE, GENERIC_ALL);
        if (!d || !::SetThreadDesktop(d)) return 2;
    }
    return Run(argv[2], argc > 3 ? argv[3] : nullptr);
}
