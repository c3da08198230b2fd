#pragma once
// What the window-side tests share: pumping the thread's messages until a state is reached.
#include <functional>

#include "platform/win32/Win32Api.h"

namespace win32test {

// Dispatches messages until `done` holds or `limitMs` has passed; answers `done()`. The limit
// only ends a test that has already failed.
inline bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = 10000) {
    DWORD start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start > limitMs) return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG m;
        while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&m);
            ::DispatchMessageW(&m);
        }
    }
    return true;
}

}  // namespace win32test
