#pragma once
// The fake platform with the real lock, profile-file and clock services of the Linux back end:
// enough for the settings file to run against real files and other processes, without a
// desktop.
#include <memory>

#include "platform/linux/Services.h"
#include "tests/inifile/RealClock.h"

namespace inifile::testing {

class RealServicesPlatform : public platform::fake::FakePlatform {
public:
    RealClock clock;
    std::unique_ptr<platform::NamedLocks> locks = platform::linux_::makeNamedLocks();
    std::unique_ptr<platform::ProfileFiles> profiles = platform::linux_::makeProfileFiles();

    platform::TimerService& timers() override { return clock; }
    platform::MessageLoop& loop() override { return clock; }
    platform::NamedLocks& namedLocks() override { return *locks; }
    platform::ProfileFiles& profileFiles() override { return *profiles; }
};

}  // namespace inifile::testing
