/*
 * Builds every Windows service and makes the platform the installed one until it is destroyed.
 */
#include "platform/win32/Win32Platform.h"

#include "platform/win32/Services.h"
#include "platform/win32/Win32Loop.h"
#include "platform/win32/WindowServices.h"

namespace platform::win32 {

// Members start in header order, where FLoop comes first, so *FLoop exists for makeMessageBoxes;
// the two lambdas read the window only when they are called.
Win32Platform::Win32Platform()
    : FLoop(std::make_unique<Win32Loop>()),
      FNotifyArea(makeNotifyArea()),
      FMessageBoxes(makeMessageBoxes(*FLoop)),
      FPickers(makePickers()),
      FFormDisplay(makeFormDisplay([this] { return FLoop->Window(); })),
      FRasterizer(makeRasterizer()),
      FNamedLocks(makeNamedLocks()),
      FProfileFiles(makeProfileFiles()),
      FFileSystem(makeFileSystem()),
      FAutostart(makeAutostart()),
      FShell(makeShell()),
      FIdleTime(makeIdleTime()),
      FMonitorPower(makeMonitorPower([this] { return FLoop->Window(); })),
      FAudio(makeAudio()),
      FSystemColors(makeSystemColors()),
      FScreen(makeScreen()),
      FResources(makeResources()),
      FVersion(makeVersion()) {
    // Installed only after every member is built; a throwing factory leaves nothing installed.
    installPlatform(this);
}

Win32Platform::~Win32Platform() { installPlatform(nullptr); }

TimerService& Win32Platform::timers() { return *FLoop; }
MessageLoop& Win32Platform::loop() { return *FLoop; }

}  // namespace platform::win32
