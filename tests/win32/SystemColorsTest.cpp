#include <gtest/gtest.h>

#include "platform/win32/Services.h"

namespace {

// Window text is black and a window's background white in the system's default scheme; a
// number past the table answers black rather than failing.
TEST(Win32SystemColors, ReadsTheSystemTable) {
    auto colors = platform::win32::makeSystemColors();
    EXPECT_EQ(colors->GetSysColor(8), 0x000000u);   // COLOR_WINDOWTEXT
    EXPECT_EQ(colors->GetSysColor(5), 0xFFFFFFu);   // COLOR_WINDOW
    EXPECT_EQ(colors->GetSysColor(1000), 0u);
}

}  // namespace
