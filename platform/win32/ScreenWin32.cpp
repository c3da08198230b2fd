// Screen metrics and the input state from the system.
#include "platform/win32/WindowServices.h"

namespace platform::win32 {
namespace {

// The high bit of GetKeyState is the key's state as of this thread's last input message, not a
// live reading of the hardware.
bool Down(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

class Win32Screen final : public Screen {
public:
    // This is the system-wide DPI, not a per-monitor value.
    int PixelsPerInch() override { return int(::GetDpiForSystem()); }
    Point CursorPos() override {
        POINT p{};
        ::GetCursorPos(&p);
        return {p.x, p.y};
    }
    uint32_t DoubleClickTime() override { return ::GetDoubleClickTime(); }
    // VK_SHIFT, VK_MENU and VK_CONTROL each cover both the left and the right key.
    uint32_t ShiftState() override {
        uint32_t s = 0;
        if (Down(VK_SHIFT)) s |= ssShift;
        if (Down(VK_MENU)) s |= ssAlt;
        if (Down(VK_CONTROL)) s |= ssCtrl;
        if (Down(VK_LBUTTON)) s |= ssLeft;
        if (Down(VK_RBUTTON)) s |= ssRight;
        if (Down(VK_MBUTTON)) s |= ssMiddle;
        return s;
    }
};

}  // namespace

std::unique_ptr<Screen> makeScreen() { return std::make_unique<Win32Screen>(); }

}  // namespace platform::win32
