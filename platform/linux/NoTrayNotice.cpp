/*
 * Tells the user once, after a wait, that no system tray was found, and takes the notice back when
 * a tray appears. Arm starts a single-shot timer, and only the first call counts. When the timer
 * fires, the tray is checked again and Tell runs only if it is still missing. Tell uses a desktop
 * notification when a notification service can be reached, and otherwise a non-modal message box.
 * TrayAppeared stops the timer and closes whichever of the two is showing.
 */
#include "platform/linux/NoTrayNotice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QMessageBox>

#include "platform/NotifyArea.h"
#include "platform/linux/DesktopNotifications.h"

namespace platform::linux_ {
namespace {

// Shared by every notice: at zero or below, Arm never starts the timer, so nothing is ever shown.
int gWaitMs = NoTrayNotice::kDefaultWaitMs;
constexpr uint32_t kShowMs = 60000;  // a minute: longer than a balloon, as it matters more

const char* const kTitle = "QV Tovra";
const char* const kText =
    "QV Tovra found no system tray to show its icon in. On GNOME, install and enable the "
    "AppIndicator extension (package gnome-shell-extension-appindicator); on other desktops, add "
    "a system tray or status notifier area to the panel.\n\n"
    "QV Tovra keeps counting your work and rest periods and appears as soon as a tray appears.";

// A notification service that runs now or that the bus starts when called.
bool notificationServiceAvailable() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    const QString name = QStringLiteral("org.freedesktop.Notifications");
    // A name that is not yet running still counts if the bus lists it as activatable.
    if (bus.interface()->isServiceRegistered(name)) return true;
    QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(name);
}

}  // namespace

void NoTrayNotice::SetWait(int ms) { gWaitMs = ms; }

NoTrayNotice::NoTrayNotice(DesktopNotifications& notifications) : FNotifications(notifications) {
    FWait.setSingleShot(true);
    QObject::connect(&FWait, &QTimer::timeout, [this] {
        if (FTrayPresent && !FTrayPresent()) Tell();
    });
}

NoTrayNotice::~NoTrayNotice() {
    if (FBox) delete FBox.data();
}

void NoTrayNotice::Arm(std::function<bool()> trayPresent) {
    // Set before the wait check, so a later Arm does nothing, even when the first one was
    // disabled.
    if (FArmed) return;
    FArmed = true;
    if (gWaitMs <= 0) return;
    FTrayPresent = std::move(trayPresent);
    FWait.start(gWaitMs);
}

void NoTrayNotice::TrayAppeared() {
    FWait.stop();
    // Key 0 means no balloon is showing, so Close is called only for a live one.
    if (*FBalloon) FNotifications.Close(*FBalloon);
    *FBalloon = 0;
    if (FBox) FBox->close();
}

void NoTrayNotice::Tell() {
    if (notificationServiceAvailable()) {
        // The end notice is posted and may come after this object has gone.
        std::weak_ptr<int> shown = FBalloon;
        *FBalloon = FNotifications.Show(QString::fromUtf8(kTitle), QString::fromUtf8(kText),
                                        NIIF_WARNING, kShowMs, [shown](uint32_t code) {
                                            // Any code but the show report means the balloon has
                                            // ended; once this object is gone, the lock fails and
                                            // nothing is written.
                                            if (auto key = shown.lock())
                                                if (code != NIN_BALLOONSHOW) *key = 0;
                                        });
        return;
    }
    // Not modal: the count goes on while the box waits to be read.
    auto* box = new QMessageBox(QMessageBox::Information, QString::fromUtf8(kTitle),
                                QString::fromUtf8(kText), QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
    FBox = box;
}

}  // namespace platform::linux_
