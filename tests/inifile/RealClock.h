#pragma once
// The steady clock of the machine behind the fake loop: the settings file's retries and lock
// waits take real time in the tests that run it against real files and other processes.
#include <chrono>
#include <thread>

#include "platform/fake/FakePlatform.h"

namespace inifile::testing {

class RealClock : public platform::fake::FakeLoop {
public:
    uint32_t GetTickCount() override {
        using namespace std::chrono;
        return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void Block(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

}  // namespace inifile::testing
