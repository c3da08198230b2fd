#pragma once
// Factories of the window side of the Windows backend, one per file of this folder.
#include <functional>
#include <memory>

#include "platform/Platform.h"
#include "platform/win32/Win32Api.h"

namespace platform::win32 {

std::unique_ptr<NotifyArea> makeNotifyArea();
// Icons of a fixed size in pixels instead of the system's small-icon size.
std::unique_ptr<NotifyArea> makeNotifyArea(int iconSize);
std::unique_ptr<TextRasterizer> makeRasterizer();
class Win32Loop;
// Boxes owned by the loop's window, the program's hidden main window; they stop waiting once
// the loop is asked to end.
std::unique_ptr<MessageBoxes> makeMessageBoxes(Win32Loop& loop);
// `mainWindow` answers the program's hidden main window, which asks the system to switch the
// display off.
std::unique_ptr<MonitorPower> makeMonitorPower(std::function<::HWND()> mainWindow);
std::unique_ptr<Screen> makeScreen();

}  // namespace platform::win32

namespace platform::win32 {

std::unique_ptr<Audio> makeAudio();
std::unique_ptr<Pickers> makePickers();
// Modal forms disable `mainWindow` while they are shown.
std::unique_ptr<FormDisplay> makeFormDisplay(std::function<::HWND()> mainWindow);

}  // namespace platform::win32
