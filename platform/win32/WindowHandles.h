#pragma once
// Owners for the Windows handles the window side opens: each is released on every exit path.
#include <memory>
#include <type_traits>

#include "platform/win32/Win32Api.h"

namespace platform::win32 {

struct EventCloser {
    void operator()(HANDLE h) const { ::CloseHandle(h); }
};
using UniqueEvent = std::unique_ptr<std::remove_pointer_t<HANDLE>, EventCloser>;

struct WindowDestroyer {
    void operator()(::HWND w) const { ::DestroyWindow(w); }
};
using UniqueWindow = std::unique_ptr<std::remove_pointer_t<::HWND>, WindowDestroyer>;

struct GdiDeleter {
    void operator()(HGDIOBJ o) const { ::DeleteObject(o); }
};
using UniqueBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiDeleter>;
using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiDeleter>;
using UniqueBrush = std::unique_ptr<std::remove_pointer_t<HBRUSH>, GdiDeleter>;

struct DcDeleter {
    void operator()(HDC dc) const { ::DeleteDC(dc); }
};
using UniqueDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;

struct IconDestroyer {
    void operator()(HICON i) const { ::DestroyIcon(i); }
};
using UniqueIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDestroyer>;

struct MenuDestroyer {
    void operator()(HMENU m) const { ::DestroyMenu(m); }
};
using UniqueMenu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDestroyer>;

// A window's own device context, released to it on every exit path.
class WindowDc {
public:
    explicit WindowDc(::HWND w) : FWnd(w), FDc(::GetDC(w)) {}
    ~WindowDc() {
        if (FDc) ::ReleaseDC(FWnd, FDc);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC get() const { return FDc; }

private:
    ::HWND FWnd;
    HDC FDc;
};

// Keeps an object selected into a device context and puts the previous one back.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ obj) : FDc(dc), FOld(::SelectObject(dc, obj)) {}
    ~Selection() { ::SelectObject(FDc, FOld); }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC FDc;
    HGDIOBJ FOld;
};

}  // namespace platform::win32
