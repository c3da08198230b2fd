// The notification area and the boxes on a real Wine desktop. Wine sends no balloon notices,
// no "TaskbarCreated" after a tray restart and does nothing on SC_MONITORPOWER: those paths are
// driven here with the very messages Windows sends, which is all that Wine can prove of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/FakePlatform.h"
#include "platform/win32/Win32Loop.h"
#include "platform/win32/WindowServices.h"
#include "tests/win32/WindowTestSupport.h"
#include "ui/Menus.h"

namespace {

using win32test::PumpUntil;

struct Received {
    uint32_t msg;
    uint64_t wParam;
    int64_t lParam;
    bool operator==(const Received&) const = default;
};

constexpr uint32_t Callback = 0x800;  // WM_USER + 0x400, as the tray component asks

struct NotifyAreaTest : ::testing::Test {
    platform::fake::FakePlatform fake;
    std::unique_ptr<platform::NotifyArea> area = platform::win32::makeNotifyArea();
    std::vector<Received> got;
    platform::HWND wnd = area->CreateHandlerWindow([this](uint32_t m, uint64_t w, int64_t l) {
        if (m == Callback || m >= 0xC000 || m == platform::WM_QUERYENDSESSION) got.push_back({m, w, l});
        return m == platform::WM_QUERYENDSESSION ? 1 : 0;
    });
    ::HWND hwnd() const { return reinterpret_cast<::HWND>(wnd); }
};

TEST_F(NotifyAreaTest, ShellCallbacksReachTheHandlersProcedure) {
    ASSERT_NE(wnd, 0u);
    // The codes the shell sends for clicks and for a balloon's life (the latter never come
    // from Wine).
    const uint32_t codes[] = {platform::WM_LBUTTONDOWN, platform::WM_LBUTTONUP,
                              platform::WM_LBUTTONDBLCLK, platform::NIN_SELECT,
                              platform::WM_CONTEXTMENU, platform::NIN_BALLOONSHOW,
                              platform::NIN_BALLOONUSERCLICK, platform::NIN_BALLOONTIMEOUT};
    std::vector<Received> sent;
    for (uint32_t code : codes) {
        ::PostMessageW(hwnd(), Callback, 1, LPARAM(code));
        sent.push_back({Callback, 1, int64_t(code)});
    }
    ASSERT_TRUE(PumpUntil([&] { return got.size() >= sent.size(); }));
    EXPECT_EQ(got, sent);
    // The session's end is the handler's to answer, and it never objects.
    EXPECT_EQ(::SendMessageW(hwnd(), platform::WM_QUERYENDSESSION, 0, 0), 1);
    ::SendMessageW(hwnd(), platform::WM_CLOSE, 0, 0);
    EXPECT_TRUE(::IsWindow(hwnd()));
}

// A restarted taskbar broadcasts "TaskbarCreated" to every top-level window: the hidden
// handler window must be one of them.
TEST_F(NotifyAreaTest, TheTaskbarRestartBroadcastReachesTheHandler) {
    uint32_t taskbarCreated = area->RegisterWindowMessage(u"TaskbarCreated");
    ASSERT_GE(taskbarCreated, 0xC000u);
    EXPECT_EQ(area->RegisterWindowMessage(u"TaskbarCreated"), taskbarCreated);
    ::PostMessageW(HWND_BROADCAST, taskbarCreated, 0, 0);
    ASSERT_TRUE(PumpUntil([&] {
        for (auto& r : got)
            if (r.msg == taskbarCreated) return true;
        return false;
    }));
}

TEST_F(NotifyAreaTest, IconIsAddedChangedAndRemoved) {
    platform::IconImage face{16, 16, std::vector<uint32_t>(256, 0xFF00FF00u)};
    platform::NotifyIconData d{};
    d.cbSize = sizeof d;
    d.hWnd = wnd;
    d.uID = 7;
    d.uFlags = platform::NIF_MESSAGE | platform::NIF_ICON | platform::NIF_TIP;
    d.uCallbackMessage = Callback;
    d.hIcon = &face;
    std::u16string tip = u"Time left for work: 45 min";
    tip.copy(d.szTip, tip.size());
    ASSERT_TRUE(area->Shell_NotifyIcon(platform::NIM_ADD, d));
    d.uVersion = 3;
    area->Shell_NotifyIcon(platform::NIM_SETVERSION, d);
    face.Pixels.assign(256, 0xFFFF0000u);
    EXPECT_TRUE(area->Shell_NotifyIcon(platform::NIM_MODIFY, d));
    d.uFlags = platform::NIF_INFO;
    std::u16string info = u"Rest!", title = u"QV Tovra";
    info.copy(d.szInfo, info.size());
    title.copy(d.szInfoTitle, title.size());
    d.uTimeout = 10000;
    d.dwInfoFlags = platform::NIIF_INFO;
    EXPECT_TRUE(area->Shell_NotifyIcon(platform::NIM_MODIFY, d));
    EXPECT_TRUE(area->Shell_NotifyIcon(platform::NIM_DELETE, d));
    EXPECT_FALSE(area->Shell_NotifyIcon(platform::NIM_MODIFY, d));
}

// The popup menu shows the items of the component model and clicks the chosen one after it
// has closed; here the user's keys are sent to the open menu by a timer.
TEST_F(NotifyAreaTest, PopupMenuClicksTheChosenItem) {
    ui::TPopupMenu menu(nullptr);
    auto* pause = new ui::TMenuItem(&menu);
    pause->SetCaption(u"&Pause");
    auto* line = new ui::TMenuItem(&menu);
    line->SetCaption(u"-");
    auto* exitItem = new ui::TMenuItem(&menu);
    exitItem->SetCaption(u"E&xit");
    menu.Items()->Add(pause);
    menu.Items()->Add(line);
    menu.Items()->Add(exitItem);
    std::vector<ui::TObject*> clicked;
    pause->OnClick = [&](ui::TObject* s) { clicked.push_back(s); };
    exitItem->OnClick = [&](ui::TObject* s) { clicked.push_back(s); };

    platform::win32::Win32Loop loop;
    uint32_t id = loop.NewTimerId();
    int ticks = 0;
    loop.SetTimer(id, 100, [&] {
        ::HWND popup = ::FindWindowW(L"#32768", nullptr);
        if (!popup || !::IsWindowVisible(popup)) return;
        // The menu's own keyboard: the accelerator of the last item.
        if (++ticks == 1) ::PostMessageW(popup, WM_CHAR, L'x', 0);
    });
    area->SetForegroundWindow(wnd);
    area->TrackPopupMenu(menu, {100, 100});
    loop.KillTimer(id);
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], exitItem);
}

TEST(MessageBoxTest, TimersGoOnWhileABoxIsOpenAndItsAnswerComesBack) {
    platform::fake::FakePlatform fake;
    platform::win32::Win32Loop loop;
    auto boxes = platform::win32::makeMessageBoxes(loop);
    uint32_t id = loop.NewTimerId();
    int ticks = 0;
    std::wstring caption;
    loop.SetTimer(id, 50, [&] {
        if (++ticks < 3) return;
        ::HWND box = ::FindWindowW(L"#32770", L"QV Tovra");
        if (!box) return;
        wchar_t text[64] = {};
        ::GetWindowTextW(box, text, 64);
        caption = text;
        ::PostMessageW(box, WM_COMMAND, platform::IDOK, 0);
    });
    int answer = boxes->MessageBox(nullptr, u"Rest!",
                                   u"QV Tovra", platform::MB_TOPMOST | platform::MB_ICONINFORMATION);
    loop.KillTimer(id);
    EXPECT_EQ(answer, platform::IDOK);
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(caption, L"QV Tovra");
}

// A message box open on this thread (other tests' boxes share the desktop), or null.
::HWND BoxOfThisThread() {
    ::HWND found = nullptr;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](::HWND w, LPARAM out) -> BOOL {
            wchar_t cls[16] = {};
            ::GetClassNameW(w, cls, 16);
            if (std::wstring(cls) != L"#32770" || !::IsWindowVisible(w)) return TRUE;
            *reinterpret_cast<::HWND*>(out) = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// The session ends while a box is open: the box closes by itself and the end handler runs;
// from then on boxes do not wait (their text goes to standard error).
TEST(MessageBoxTest, EndOfTheSessionClosesTheOpenBoxAndLaterBoxesDoNotWait) {
    platform::fake::FakePlatform fake;
    platform::win32::Win32Loop loop;
    auto boxes = platform::win32::makeMessageBoxes(loop);
    int handled = 0;
    loop.OnEndRequest([&] { ++handled; });
    uint32_t id = loop.NewTimerId();
    int ticks = 0, seenAfterTheEnd = 0;
    bool asked = false, closedByTheTest = false;
    LRESULT answer = 0;
    loop.SetTimer(id, 50, [&] {
        ::HWND box = BoxOfThisThread();
        if (!box) return;
        if (!asked) {
            asked = true;
            answer = ::SendMessageW(loop.Window(), platform::WM_QUERYENDSESSION, 0, 0);
        } else if (handled) {
            ++seenAfterTheEnd;
        }
        // 10 s: the box was not closed; the test ends it to report that.
        if (++ticks > 200) {
            closedByTheTest = true;
            ::PostMessageW(box, WM_COMMAND, platform::IDOK, 0);
        }
    });
    EXPECT_FALSE(loop.Ending());
    EXPECT_EQ(boxes->MessageBox(nullptr, u"Unsaved changes", u"QV Tovra", platform::MB_OK),
              platform::IDOK);
    EXPECT_TRUE(asked);
    EXPECT_EQ(answer, TRUE);
    EXPECT_FALSE(closedByTheTest) << "the box stayed open after the session's end";
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(loop.Ending());
    EXPECT_EQ(BoxOfThisThread(), nullptr);

    ticks = 0;
    boxes->ShowError(u"Unable to write to tovra.ini");
    EXPECT_EQ(boxes->MessageBox(nullptr, u"Later", u"QV Tovra", platform::MB_OK), platform::IDOK);
    loop.KillTimer(id);
    EXPECT_FALSE(closedByTheTest);
    EXPECT_EQ(seenAfterTheEnd, 0);
    EXPECT_EQ(handled, 1);
}

// What Windows does with SC_MONITORPOWER cannot be seen under Wine; the request itself can.
TEST(MonitorPowerTest, AsksTheMainWindowToSwitchTheDisplayOffAndOn) {
    static std::vector<std::pair<WPARAM, LPARAM>> seen;
    seen.clear();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = [](::HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_SYSCOMMAND) {
            seen.push_back({wp, lp});
            return 0;  // not passed on: the test's display stays as it is
        }
        return ::DefWindowProcW(w, m, wp, lp);
    };
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TovraMonitorPowerTest";
    ::RegisterClassExW(&wc);
    platform::win32::UniqueWindow wnd(::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0,
                                                        0, 0, nullptr, nullptr, wc.hInstance,
                                                        nullptr));
    ASSERT_TRUE(wnd);
    auto power = platform::win32::makeMonitorPower([&] { return wnd.get(); });
    power->SetMonitorPower(false);
    power->SetMonitorPower(true);
    std::vector<std::pair<WPARAM, LPARAM>> expected{{SC_MONITORPOWER, 2}, {SC_MONITORPOWER, -1}};
    EXPECT_EQ(seen, expected);
}

}  // namespace
