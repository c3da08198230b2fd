#include "platform/win32/Win32Loop.h"

#include <algorithm>
#include <stdexcept>

#include "platform/win32/Guarded.h"

namespace platform::win32 {
namespace {

constexpr wchar_t ClassName[] = L"TovraLoopWindow";
constexpr UINT WM_RUN_POSTED = WM_APP + 1;

void RegisterOnce() {
    static const ATOM atom = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = ClassName;
        return ::RegisterClassExW(&wc);
    }();
    if (!atom) throw std::runtime_error("cannot register the message window class");
}

}  // namespace

Win32Loop::Win32Loop() {
    RegisterOnce();
    // A top-level window that is never shown: unlike a message-only window it also receives the
    // broadcasts of the session's end.
    FWindow.reset(::CreateWindowExW(0, ClassName, L"QV Tovra", WS_POPUP, 0, 0, 0, 0, nullptr,
                                    nullptr, ::GetModuleHandleW(nullptr), nullptr));
    if (!FWindow) throw std::runtime_error("cannot create the message window");
    ::SetWindowLongPtrW(FWindow.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(FWindow.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
}

Win32Loop::~Win32Loop() {
    for (auto& [id, cb] : FTimers) ::KillTimer(FWindow.get(), id);
    ::SetWindowLongPtrW(FWindow.get(), GWLP_USERDATA, 0);
}

LRESULT CALLBACK Win32Loop::WindowProc(::HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Win32Loop*>(::GetWindowLongPtrW(wnd, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(wnd, msg, wParam, lParam);
    return self->Handle(msg, wParam, lParam);
}

LRESULT Win32Loop::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_TIMER: {
            auto it = FTimers.find(uint32_t(wParam));
            if (it == FTimers.end()) return 0;
            Callback cb = it->second;  // the callback may kill or re-arm its own timer
            Guarded(cb);
            return 0;
        }
        case WM_RUN_POSTED: {
            if (FPosted.empty()) return 0;
            auto fn = std::move(FPosted.front());
            FPosted.pop_front();
            Guarded(fn);
            return 0;
        }
        case WM_QUERYENDSESSION:
            // The program ends now, with its save, rather than after WM_ENDSESSION: once that
            // has been answered Windows may end the process at any moment, and the save runs
            // after the message loop, which a window procedure cannot leave early.
            EndRequested();
            return TRUE;
        case WM_ENDSESSION:
            if (wParam) EndRequested();
            return 0;
        case WM_CLOSE:
            // Closing the hidden window is a request to end, like a termination signal.
            EndRequested();
            return 0;
        default:
            return ::DefWindowProcW(FWindow.get(), msg, wParam, lParam);
    }
}

bool Win32Loop::SetTimer(uint32_t id, uint32_t intervalMs, Callback onExpire) {
    // Setting an armed id replaces it, and its period starts again from now.
    if (!::SetTimer(FWindow.get(), id, intervalMs, nullptr)) return false;
    FTimers[id] = std::move(onExpire);
    return true;
}

bool Win32Loop::KillTimer(uint32_t id) {
    auto it = FTimers.find(id);
    if (it == FTimers.end()) return false;
    FTimers.erase(it);
    // A WM_TIMER already queued finds no callback and is dropped.
    return ::KillTimer(FWindow.get(), id) != FALSE;
}

void Win32Loop::ProcessMessages() {
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            // Left for the loop that owns the quit.
            ::PostQuitMessage(int(m.wParam));
            return;
        }
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
    }
}

void Win32Loop::Block(uint32_t ms) {
    // An event nobody signals: the wait lasts the whole time and handles no message.
    UniqueEvent ev(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!ev) {
        ::Sleep(ms);
        return;
    }
    HANDLE h = ev.get();
    ::MsgWaitForMultipleObjects(1, &h, FALSE, ms, 0);
}

void Win32Loop::Post(std::function<void()> fn) {
    FPosted.push_back(std::move(fn));
    ::PostMessageW(FWindow.get(), WM_RUN_POSTED, 0, 0);
}

int Win32Loop::Run() {
    MSG m;
    BOOL got;
    while ((got = ::GetMessageW(&m, nullptr, 0, 0)) != 0) {
        if (got == -1) return 1;
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
    }
    return int(m.wParam);
}

void Win32Loop::Quit(int code) { ::PostQuitMessage(code); }

void Win32Loop::OnEndRequest(std::function<void()> handler) { FEndHandler = std::move(handler); }

void Win32Loop::EndRequested() {
    // Only the first request counts: a second must not cut short the shut-down that the first
    // started.
    if (FEndDelivered) return;
    FEndDelivered = true;
    FEndingNotices.Notify();
    if (FEndHandler)
        Guarded(FEndHandler);
    else
        Quit(0);
}

void ShowEscapedError(const std::u16string& text) {
    if (hasPlatform()) thePlatform().messageBoxes().ShowError(text);
}

}  // namespace platform::win32
