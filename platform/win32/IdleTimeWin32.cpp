// The last keyboard or mouse input from the system, on the same tick counter as the timers.
#include "platform/win32/Services.h"
#include "platform/win32/Win32Api.h"

namespace platform::win32 {
namespace {

class Win32IdleTime : public IdleTime {
public:
    uint32_t LastInputTick() override {
        LASTINPUTINFO info{sizeof(LASTINPUTINFO), 0};
        // Unknown: "now", so the user counts as active rather than idle.
        if (!::GetLastInputInfo(&info)) return ::GetTickCount();
        return info.dwTime;
    }
};

}  // namespace

std::unique_ptr<IdleTime> makeIdleTime() { return std::make_unique<Win32IdleTime>(); }

}  // namespace platform::win32
