#pragma once
// Telling the user, once, that no tray shows the icon: with neither a StatusNotifierItem host
// nor an XEmbed tray (GNOME without its AppIndicator extension, a bare window manager) the
// program would otherwise count on invisibly, with no way to reach it. By a desktop
// notification where a notification service runs, else by a message box; taken down when a
// tray comes.
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class QMessageBox;

namespace platform::linux_ {

class DesktopNotifications;

class NoTrayNotice {
public:
    // How long a tray has to answer after the first icon is added, in ms; 0: never tell.
    // Read when the wait starts.
    static constexpr int kDefaultWaitMs = 5000;
    static void SetWait(int ms);

    explicit NoTrayNotice(DesktopNotifications& notifications);
    ~NoTrayNotice();
    // Starts the wait, the first time only; `trayPresent` is asked when it ends.
    void Arm(std::function<bool()> trayPresent);
    // A tray came: what was shown goes.
    void TrayAppeared();

private:
    void Tell();
    DesktopNotifications& FNotifications;
    std::function<bool()> FTrayPresent;
    QTimer FWait;
    bool FArmed = false;
    std::shared_ptr<int> FBalloon = std::make_shared<int>(0);  // its key while shown
    QPointer<QMessageBox> FBox;
};

}  // namespace platform::linux_
