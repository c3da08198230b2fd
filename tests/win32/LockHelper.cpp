// A second process for the lock tests: lock_helper <lock name> <event prefix> probe|hold|die.
// probe: opens the lock and ends. hold, die: take the lock, set the event "<prefix>.ready",
// then wait for "<prefix>.stop" and release, or end at once without releasing.
// Exit code 3: the lock was already there when the helper opened it.
#include <cstdlib>
#include <string>

#include "platform/win32/Handles.h"
#include "platform/win32/Services.h"
#include "platform/win32/WideText.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) return 2;
    std::wstring name = argv[1], prefix = argv[2], mode = argv[3];
    auto locks = platform::win32::makeNamedLocks();
    bool existed = false;
    auto lock = locks->Create(platform::win32::Utf16(name), &existed);
    if (!lock) return 1;
    if (mode == L"probe") return existed ? 3 : 0;
    if (!lock->Wait(platform::INFINITE)) return 1;
    platform::win32::UniqueHandle ready(
        ::OpenEventW(EVENT_MODIFY_STATE, FALSE, (prefix + L".ready").c_str()));
    platform::win32::UniqueHandle stop(
        ::OpenEventW(SYNCHRONIZE, FALSE, (prefix + L".stop").c_str()));
    if (!ready || !stop) return 1;
    ::SetEvent(ready.get());
    // Ending without a release leaves the lock abandoned: the next waiter must get it.
    if (mode == L"die") ::ExitProcess(existed ? 3 : 0);
    ::WaitForSingleObject(stop.get(), 60000);
    lock->Release();
    return existed ? 3 : 0;
}
