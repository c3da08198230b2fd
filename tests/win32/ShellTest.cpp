// ShellExecuteW is called with no owner, the default verb, no parameters and no folder; file
// paths reach it in Windows' form, addresses as they are. The call is recorded, not made.
#include <gtest/gtest.h>

#include "platform/win32/Services.h"
#include "platform/win32/WideText.h"

namespace {

// Every flag starts true and show at -1, so a callback that never ran fails the checks below. The
// callback clears a flag only when that argument was null.
struct Call {
    bool owner = true, verb = true, params = true, dir = true;
    std::u16string file;
    int show = -1;
};

TEST(Win32Shell, HandsTheTargetToShellExecute) {
    struct Case {
        std::u16string target;
        int show;
        std::u16string passed;
    } cases[] = {
        {u"C:/Program Files/QV Tovra/help.chm", platform::SW_SHOWMAXIMIZED,
         u"C:\\Program Files\\QV Tovra\\help.chm"},
        {u"//server/share/chime.ogg", platform::SW_RESTORE, u"\\\\server\\share\\chime.ogg"},
        {u"https://example.org/tovra/", platform::SW_SHOWNORMAL, u"https://example.org/tovra/"},
        {u"mailto:support@example.org?subject=QV%20Tovra%203.6.5", platform::SW_SHOWNORMAL,
         u"mailto:support@example.org?subject=QV%20Tovra%203.6.5"},
    };
    for (const Case& c : cases) {
        Call call;
        auto shell = platform::win32::makeShell(
            [&](void* owner, const wchar_t* verb, const wchar_t* file, const wchar_t* params,
                const wchar_t* dir, int show) -> intptr_t {
                // Records only whether each pointer argument was null, plus the file converted
                // back to UTF-16, so the checks see exactly what the wrapper passed.
                call = {owner != nullptr, verb != nullptr, params != nullptr, dir != nullptr,
                        platform::win32::Utf16(file), show};
                // 42 is above 32, the last answer the second test shows is read as failure, so
                // ShellExecute must report success.
                return 42;
            });
        EXPECT_TRUE(shell->ShellExecute(c.target, c.show));
        EXPECT_EQ(call.file, c.passed);
        EXPECT_EQ(call.show, c.show);
        // The show value is streamed so a failure names its case.
        EXPECT_FALSE(call.owner || call.verb || call.params || call.dir) << "for " << c.show;
    }
}

TEST(Win32Shell, AnswersOf32OrBelowAreFailures) {
    // 0, 2 and 31 sit below the boundary and 32 is on it. With 42 succeeding above, the cut lies
    // between 32 and 42.
    for (intptr_t answer : {intptr_t(0), intptr_t(2), intptr_t(31), intptr_t(32)}) {
        auto shell = platform::win32::makeShell(
            [&](void*, const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*, int) {
                return answer;
            });
        EXPECT_FALSE(shell->ShellExecute(u"C:/none.xyz", platform::SW_RESTORE)) << answer;
    }
}

}  // namespace
