/*
 * Names the desktop entry the program's windows belong to and sets the application's window icon,
 * taken from the icon theme under that entry name with the embedded PNG as fallback; when neither
 * yields an icon, none is set.
 */
#include "platform/linux/DesktopIdentity.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

namespace platform::linux_ {

void applyDesktopIdentity(Resources& resources) {
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopEntryName));
    QIcon fallback;
    if (auto png = resources.FindResource("TOVRA_ICON")) {
        QPixmap pixmap;
        if (pixmap.loadFromData(png->data(), uint(png->size()), "PNG")) fallback.addPixmap(pixmap);
    }
    QIcon icon = QIcon::fromTheme(QString::fromLatin1(kDesktopEntryName), fallback);
    if (!icon.isNull()) QApplication::setWindowIcon(icon);
}

}  // namespace platform::linux_
