// The Wayland backends in a private headless sway: idle time from the compositor's idle
// notification, monitor power through the wlroots output-power protocol, and the choice of the
// toolkit's window-system plugin.
#include <gtest/gtest.h>

#include <cstdio>

#include <QDBusMessage>
#include <QDBusVariant>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/linux/IdleTimeWayland.h"
#include "platform/linux/QtLoop.h"
#include "platform/linux/QtPlatformChoice.h"
#include "platform/linux/Services.h"
#include "tests/linux/QtWait.h"
#include "tests/platform/FakeDesktop.h"
#include "tests/platform/PrivateSway.h"
#include "tests/platform/TestEnv.h"

namespace {

using platform::linux_::monotonicMs;
using platform::linux_::WaylandIdle;

class WaylandTest : public ::testing::Test {
protected:
    testenv::TempHome home;
    void SetUp() override {
        // Only the compositor may answer: no X server to fall back on.
        home.env().unset("DISPLAY");
    }
};

// The power flag sway reports for each output.
std::vector<bool> outputsPowered(const testenv::PrivateSway& sway) {
    auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(sway.swaymsg({"-r", "-t", "get_outputs"})));
    std::vector<bool> on;
    for (const auto& o : doc.array()) on.push_back(o.toObject().value(u"dpms"_qs).toBool());
    return on;
}

TEST_F(WaylandTest, CompositorReportsIdleAfterItsTimeoutAndInputEndsIt) {
    testenv::PrivateSway sway;
    if (!sway.running()) GTEST_SKIP() << "no sway";
    uint32_t started = monotonicMs();
    auto idle = WaylandIdle::start(500);
    ASSERT_TRUE(idle) << "sway offers an idle protocol";
    // The last input first: read after the clock, a "just now" could lie past it.
    auto idleMs = [&] {
        uint32_t last = idle->lastInputTick().value_or(0);
        return monotonicMs() - last;
    };
    EXPECT_LT(idleMs(), 500u) << "active until the compositor says otherwise";

    // No input devices: the compositor announces idle 500 ms after the watch began.
    ASSERT_TRUE(waitFor([&] { return idleMs() >= 500; }, 20000));
    uint32_t last = idle->lastInputTick().value();
    EXPECT_GE(int32_t(last - started), 0) << "idle counts from the watch's start at the earliest";
    // The last input stays where it was: the idle time grows with the clock.
    ASSERT_TRUE(waitFor([&] { return idleMs() >= 1500; }, 20000));
    EXPECT_EQ(idle->lastInputTick().value(), last);

    // Input through the seat: the compositor says "resumed", and the user is active again.
    sway.swaymsg({"seat", "-", "cursor", "move", "3", "4"});
    EXPECT_TRUE(waitFor([&] { return idleMs() < 500; }, 20000)) << "input must end the idle time";
}

TEST_F(WaylandTest, CompositorComesBeforeTheDesktopBusAndGoingAwayLeavesIt) {
    if (!testenv::privateBusAvailable()) GTEST_SKIP() << "no dbus-daemon";
    testenv::PrivateSway sway;
    if (!sway.running()) GTEST_SKIP() << "no sway";
    auto idle = platform::linux_::makeIdleTime();
    testenv::FakeBusService fdo(u"org.freedesktop.ScreenSaver"_qs, u"/org/freedesktop/ScreenSaver"_qs,
                                [](const QDBusMessage&) {
                                    return std::optional<QVariantList>(QVariantList{QVariant::fromValue(65000u)});
                                });
    ASSERT_TRUE(fdo.registered());
    auto idleMs = [&] {
        uint32_t last = idle->LastInputTick();
        return monotonicMs() - last;
    };
    EXPECT_LT(idleMs(), 10000u) << "the compositor's answer, not the bus service's 65 s";
    EXPECT_TRUE(fdo.calls().empty());
    sway.stop();
    EXPECT_TRUE(waitFor([&] { return idleMs() / 1000 == 65; }, 5000))
        << "with the compositor gone, the desktop's service answers";
}

// How many times sway received set_mode(mode) on an output-power object.
int setModeRequests(const testenv::PrivateSway& sway, int mode) {
    std::string log = sway.log(), needle = ".set_mode(" + std::to_string(mode) + ")";
    int n = 0;
    for (auto at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1))
        if (log.rfind("zwlr_output_power_v1@", at) != std::string::npos) ++n;
    return n;
}

TEST_F(WaylandTest, OutputPowerAsksEveryOutputAndTheDesktopOnlyWhenRefused) {
    if (!testenv::privateBusAvailable()) GTEST_SKIP() << "no dbus-daemon";
    testenv::PrivateSway sway(true);
    if (!sway.running()) GTEST_SKIP() << "no sway";
    sway.swaymsg({"create_output"});
    ASSERT_TRUE(waitFor([&] { return outputsPowered(sway).size() == 2; }, 10000));
    testenv::FakeBusService mutter(u"org.gnome.Mutter.DisplayConfig"_qs, u"/org/gnome/Mutter/DisplayConfig"_qs,
                                   [](const QDBusMessage&) { return std::optional<QVariantList>(QVariantList{}); });
    ASSERT_TRUE(mutter.registered());
    auto power = platform::linux_::makeMonitorPower();

    power->SetMonitorPower(false);
    EXPECT_TRUE(waitFor([&] { return setModeRequests(sway, 0) == 2; }, 5000)) << sway.log();
    // Either the compositor switched the outputs off and said so, or it refused and the
    // desktop's own service was asked instead. Debian 12's sway (1.7) always refuses on its
    // headless backend, which has no power to switch ("output * dpms off" fails alike), so
    // there this test proves the hand-on to GNOME's route, not outputs actually going off; the
    // branch taken is recorded with the result.
    std::vector<bool> off = outputsPowered(sway);
    bool switchedOff = off == std::vector<bool>{false, false};
    RecordProperty("outputs", switchedOff ? "switched off by the compositor"
                                          : "refused by the compositor, handed on to the desktop");
    std::printf("[ INFO     ] compositor %s\n",
                switchedOff ? "switched both outputs off" : "refused; the request went to Mutter");
    if (switchedOff) {
        EXPECT_TRUE(mutter.calls().empty());
    } else {
        ASSERT_EQ(mutter.calls().size(), 1u) << "a refusal passes the request on";
        // GNOME's power-save mode: 3 is off.
        const QDBusMessage set = mutter.calls().front();
        EXPECT_EQ(set.interface(), u"org.freedesktop.DBus.Properties"_qs);
        EXPECT_EQ(set.member(), u"Set"_qs);
        ASSERT_EQ(set.arguments().size(), 3);
        EXPECT_EQ(set.arguments()[0].toString(), u"org.gnome.Mutter.DisplayConfig"_qs);
        EXPECT_EQ(set.arguments()[1].toString(), u"PowerSaveMode"_qs);
        EXPECT_EQ(set.arguments()[2].value<QDBusVariant>().variant().toInt(), 3);
    }
    std::size_t asked = mutter.calls().size();

    power->SetMonitorPower(true);
    EXPECT_TRUE(waitFor([&] { return setModeRequests(sway, 1) == 2; }, 5000));
    EXPECT_EQ(outputsPowered(sway), (std::vector<bool>{true, true}));
    EXPECT_EQ(mutter.calls().size(), asked) << "outputs reported on: nothing more to ask";
}

TEST(QtPlatformChoiceTest, SessionsNativePluginFirstAndTheOtherAsFallback) {
    struct Case {
        const char* user;
        bool wayland;
        const char* order;
    } cases[] = {
        {nullptr, true, "wayland;xcb"},
        {nullptr, false, "xcb;wayland"},
        {"", true, "wayland;xcb"},
        // The user's choice stays first; what is missing from it is added after.
        {"xcb", true, "xcb;wayland"},
        {"offscreen", false, "offscreen;xcb;wayland"},
        {"wayland;xcb", false, "wayland;xcb"},
        {"wayland-egl;;wayland", true, "wayland-egl;wayland;xcb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::linux_::platformPluginOrder(c.user, c.wayland), c.order)
            << (c.user ? c.user : "(unset)") << (c.wayland ? " wayland" : " x11");
}

}  // namespace
