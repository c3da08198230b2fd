/*
 * Owns each Windows service through a unique_ptr built in the constructor and hands it out by
 * reference through the Platform interface. The loop is held as the concrete Win32Loop, because
 * one object serves as both the timer service and the message loop, and its hidden window is
 * passed to the services that need it.
 */
#pragma once
// The platform of the running program on Windows. Installs itself while it lives.
#include <memory>

#include "platform/Platform.h"

namespace platform::win32 {

// A declaration is enough here: the destructor and the two accessors that convert *FLoop to its
// bases are defined in the .cpp, where Win32Loop is complete.
class Win32Loop;

class Win32Platform : public Platform {
public:
    Win32Platform();
    ~Win32Platform() override;

    TimerService& timers() override;
    MessageLoop& loop() override;
    NotifyArea& notifyArea() override { return *FNotifyArea; }
    MessageBoxes& messageBoxes() override { return *FMessageBoxes; }
    Pickers& pickers() override { return *FPickers; }
    FormDisplay& formDisplay() override { return *FFormDisplay; }
    TextRasterizer& rasterizer() override { return *FRasterizer; }
    NamedLocks& namedLocks() override { return *FNamedLocks; }
    ProfileFiles& profileFiles() override { return *FProfileFiles; }
    FileSystem& fileSystem() override { return *FFileSystem; }
    Autostart& autostart() override { return *FAutostart; }
    Shell& shell() override { return *FShell; }
    IdleTime& idleTime() override { return *FIdleTime; }
    MonitorPower& monitorPower() override { return *FMonitorPower; }
    Audio& audio() override { return *FAudio; }
    SystemColors& systemColors() override { return *FSystemColors; }
    Screen& screen() override { return *FScreen; }
    Resources& resources() override { return *FResources; }
    Version& version() override { return *FVersion; }

private:
    // Declared first, so it is built before every service that uses it and destroyed after all of
    // them.
    std::unique_ptr<Win32Loop> FLoop;
    std::unique_ptr<NotifyArea> FNotifyArea;
    std::unique_ptr<MessageBoxes> FMessageBoxes;
    std::unique_ptr<Pickers> FPickers;
    std::unique_ptr<FormDisplay> FFormDisplay;
    std::unique_ptr<TextRasterizer> FRasterizer;
    std::unique_ptr<NamedLocks> FNamedLocks;
    std::unique_ptr<ProfileFiles> FProfileFiles;
    std::unique_ptr<FileSystem> FFileSystem;
    std::unique_ptr<Autostart> FAutostart;
    std::unique_ptr<Shell> FShell;
    std::unique_ptr<IdleTime> FIdleTime;
    std::unique_ptr<MonitorPower> FMonitorPower;
    std::unique_ptr<Audio> FAudio;
    std::unique_ptr<SystemColors> FSystemColors;
    std::unique_ptr<Screen> FScreen;
    std::unique_ptr<Resources> FResources;
    std::unique_ptr<Version> FVersion;
};

}  // namespace platform::win32
