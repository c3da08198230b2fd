// The message loop and window timers on the thread's real message queue.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/fake/FakePlatform.h"
#include "platform/win32/Win32Loop.h"
#include "tests/win32/WindowTestSupport.h"

namespace {

using platform::win32::Win32Loop;
using win32test::PumpUntil;

struct LoopTest : ::testing::Test {
    platform::fake::FakePlatform fake;  // records the error boxes
    Win32Loop loop;
};

TEST_F(LoopTest, TimersFireRepeatedlyAndStopWhenKilled) {
    uint32_t id = loop.NewTimerId();
    int fired = 0;
    ASSERT_TRUE(loop.SetTimer(id, 20, [&] { ++fired; }));
    ASSERT_TRUE(PumpUntil([&] { return fired >= 3; }));
    EXPECT_TRUE(loop.KillTimer(id));
    EXPECT_FALSE(loop.KillTimer(id));
    int after = fired;
    // A tick already queued before the kill must not reach the callback.
    loop.ProcessMessages();
    EXPECT_EQ(fired, after);
    EXPECT_NE(loop.NewTimerId(), id);
}

TEST_F(LoopTest, SettingAnArmedTimerRestartsItsPeriodAndReplacesTheCallback) {
    uint32_t id = loop.NewTimerId();
    int first = 0, second = 0;
    ASSERT_TRUE(loop.SetTimer(id, 400, [&] { ++first; }));
    DWORD rearmedAt = 0, firedAt = 0;
    // Re-armed by a quick timer 200 ms in: the long one is due 400 ms after that, not before.
    uint32_t quick = loop.NewTimerId();
    loop.SetTimer(quick, 200, [&] {
        loop.KillTimer(quick);
        rearmedAt = ::GetTickCount();
        loop.SetTimer(id, 400, [&] {
            ++second;
            firedAt = ::GetTickCount();
        });
    });
    ASSERT_TRUE(PumpUntil([&] { return second > 0; }));
    EXPECT_EQ(first, 0);
    // Window timers may come up to one system tick (about 16 ms) early.
    EXPECT_GE(firedAt - rearmedAt, 380u);
    loop.KillTimer(id);
}

TEST_F(LoopTest, ATimerMayKillItselfInItsCallback) {
    uint32_t id = loop.NewTimerId();
    int fired = 0;
    loop.SetTimer(id, 10, [&] {
        ++fired;
        loop.KillTimer(id);
    });
    ASSERT_TRUE(PumpUntil([&] { return fired > 0; }));
    ::Sleep(50);
    loop.ProcessMessages();
    EXPECT_EQ(fired, 1);
}

TEST_F(LoopTest, AnErrorInACallbackIsShownAndTheLoopGoesOn) {
    uint32_t id = loop.NewTimerId();
    int fired = 0;
    loop.SetTimer(id, 10, [&] {
        if (++fired == 1) throw std::runtime_error("broken tick");
    });
    loop.Post([] { throw std::runtime_error("broken work"); });
    ASSERT_TRUE(PumpUntil([&] { return fired >= 2 && fake.messageBoxesFake.calls.size() >= 2; }));
    loop.KillTimer(id);
    std::vector<std::u16string> texts;
    for (auto& c : fake.messageBoxesFake.calls) {
        EXPECT_TRUE(c.error);
        texts.push_back(c.text);
    }
    EXPECT_NE(std::find(texts.begin(), texts.end(), u"broken tick"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), u"broken work"), texts.end());
}

TEST_F(LoopTest, PostedWorkRunsLaterInOrderAndRunEndsWithTheQuitCode) {
    std::vector<int> order;
    loop.Post([&] {
        order.push_back(1);
        loop.Post([&] { order.push_back(3); });
        order.push_back(2);
    });
    loop.Post([&] { loop.Post([&] { loop.Quit(7); }); });
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(loop.Run(), 7);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(LoopTest, ProcessingPendingMessagesLeavesTheQuitToTheLoop) {
    loop.Quit(3);
    loop.ProcessMessages();
    EXPECT_EQ(loop.Run(), 3);
}

TEST_F(LoopTest, BlockWaitsWithoutHandlingMessages) {
    bool ran = false;
    loop.Post([&] { ran = true; });
    DWORD start = ::GetTickCount();
    loop.Block(100);
    EXPECT_GE(::GetTickCount() - start, 90u);  // the system tick is ~16 ms
    EXPECT_FALSE(ran);
    loop.ProcessMessages();
    EXPECT_TRUE(ran);
}

// The session's end reaches the handler once, by the query, and the query is never refused;
// a second notice (the end itself, a close) changes nothing.
TEST_F(LoopTest, TheSessionsEndReachesTheHandlerOnceAndIsNeverRefused) {
    int requests = 0;
    loop.OnEndRequest([&] { ++requests; });
    EXPECT_EQ(::SendMessageW(loop.Window(), platform::WM_QUERYENDSESSION, 0, 0), TRUE);
    EXPECT_EQ(requests, 1);
    ::SendMessageW(loop.Window(), platform::WM_ENDSESSION, TRUE, 0);
    ::SendMessageW(loop.Window(), platform::WM_CLOSE, 0, 0);
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(::IsWindow(loop.Window()));
}

TEST_F(LoopTest, WithoutAHandlerTheSessionsEndQuitsTheLoop) {
    ::PostMessageW(loop.Window(), platform::WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(loop.Run(), 0);
}

}  // namespace
