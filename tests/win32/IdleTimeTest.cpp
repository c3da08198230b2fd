// The last input and the timers' tick count are one clock: the time since the last input is
// their unsigned difference, never a time in the future.
#include <gtest/gtest.h>

#include "platform/win32/Services.h"
#include "platform/win32/Win32Api.h"

namespace {

TEST(Win32IdleTime, LastInputIsNotAfterNow) {
    auto idle = platform::win32::makeIdleTime();
    uint32_t last = idle->LastInputTick();
    uint32_t now = ::GetTickCount();
    EXPECT_LT(uint32_t(now - last), 0x80000000u);
}

}  // namespace
