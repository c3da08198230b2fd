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
// `mainWindow` answers the program's hidden main window: the owner of message boxes and the
// window that asks the system to switch the display off.
std::unique_ptr<MessageBoxes> makeMessageBoxes(std::function<::HWND()> mainWindow);
std::unique_ptr<MonitorPower> makeMonitorPower(std::function<::HWND()> mainWindow);
std::unique_ptr<Screen> makeScreen();

}  // namespace platform::win32

namespace platform::win32 {

std::unique_ptr<Audio> makeAudio();
std::unique_ptr<Pickers> makePickers();
std::unique_ptr<FormDisplay> makeFormDisplay();

}  // namespace platform::win32
