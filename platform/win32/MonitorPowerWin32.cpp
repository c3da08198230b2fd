// The display off and on through the main window's system command, as Windows broadcasts it.
#include "platform/win32/WindowServices.h"

namespace platform::win32 {
namespace {

constexpr LPARAM MonitorOff = 2, MonitorOn = -1;

class Win32MonitorPower final : public MonitorPower {
public:
    explicit Win32MonitorPower(std::function<::HWND()> mainWindow)
        : FMainWindow(std::move(mainWindow)) {}
    void SetMonitorPower(bool on) override {
        ::HWND wnd = FMainWindow ? FMainWindow() : nullptr;
        if (!wnd) return;
        ::SendMessageW(wnd, WM_SYSCOMMAND, SC_MONITORPOWER, on ? MonitorOn : MonitorOff);
    }

private:
    std::function<::HWND()> FMainWindow;
};

}  // namespace

std::unique_ptr<MonitorPower> makeMonitorPower(std::function<::HWND()> mainWindow) {
    return std::make_unique<Win32MonitorPower>(std::move(mainWindow));
}

}  // namespace platform::win32
