// Message boxes and the end of the program: a request to end (a signal, the session's end)
// closes an open box and its text goes to standard error; later boxes do not wait for anyone;
// a box the user closed leaves the next request working.
#include <gtest/gtest.h>
#include <signal.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <string>

#include "platform/linux/QtLoop.h"
#include "platform/linux/Services.h"

namespace {

using platform::linux_::QtLoopService;

QMessageBox* openBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box && box->isVisible() ? box : nullptr;
}

// Runs `onScreen` once the box that `call` opens is on screen. A box still open after 5 s is
// closed, so that a fault fails the test instead of hanging it; returns whether that happened.
bool whileBoxOpen(const std::function<void(QMessageBox&)>& onScreen,
                  const std::function<void()>& call, bool* seen) {
    *seen = false;
    bool stuck = false;
    QTimer poll, watchdog;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QMessageBox* box = openBox();
        if (!box || *seen) return;
        *seen = true;
        onScreen(*box);
    });
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (QMessageBox* box = openBox()) {
            stuck = true;
            box->done(QMessageBox::Ok);
        }
    });
    poll.start(20);
    watchdog.start(5000);
    call();
    return stuck;
}

TEST(QtMessageBoxesTest, ARequestToEndClosesTheOpenBoxAndLaterBoxesDoNotWait) {
    auto loop = platform::linux_::makeLoop();
    auto boxes = platform::linux_::makeMessageBoxes(*loop);
    int handled = 0;
    platform::linux_::loopOf(*loop).OnEndRequest([&] { ++handled; });

    ::testing::internal::CaptureStderr();
    bool seen;
    bool stuck = whileBoxOpen([](QMessageBox&) { raise(SIGTERM); },
                              [&] { boxes->ShowError(u"Unable to write to /x/tovra.ini"); }, &seen);
    boxes->MessageBox(nullptr, u"Rest!\r\nnow", u"QV Tovra", platform::MB_OK);
    bool secondShown = openBox() != nullptr;
    std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_TRUE(seen) << "the box never came on screen";
    EXPECT_FALSE(stuck) << "the box stayed open after the request to end";
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(loop->Ending());
    EXPECT_FALSE(secondShown);
    EXPECT_NE(err.find("tovra: Error: Unable to write to /x/tovra.ini\n"), std::string::npos)
        << err;
    EXPECT_NE(err.find("tovra: QV Tovra: Rest! now\n"), std::string::npos) << err;
}

TEST(QtMessageBoxesTest, AfterABoxTheUserClosedTheNextRequestStillArrives) {
    auto loop = platform::linux_::makeLoop();
    auto boxes = platform::linux_::makeMessageBoxes(*loop);
    platform::MessageLoop& ml = platform::linux_::loopOf(*loop);
    int handled = 0;
    ml.OnEndRequest([&] {
        ++handled;
        ml.Quit(3);
    });
    bool seen;
    bool stuck = whileBoxOpen([](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); },
                              [&] { boxes->ShowError(u"Loading translations failed."); }, &seen);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(stuck);
    EXPECT_FALSE(loop->Ending());

    QTimer::singleShot(10, [] { raise(SIGTERM); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] { ml.Quit(99); });
    watchdog.start(5000);
    EXPECT_EQ(ml.Run(), 3);
    EXPECT_EQ(handled, 1);
}

}  // namespace
