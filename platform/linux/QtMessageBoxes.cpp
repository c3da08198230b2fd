// Message boxes on QMessageBox. exec() runs a nested event loop, so timers and posted work go
// on while a box is open, as the callers expect. Once the program is asked to end nobody is
// there to answer: the text goes to standard error and the box does not wait.
#include <QCoreApplication>
#include <QMessageBox>
#include <cstdio>

#include "platform/linux/QtLoop.h"
#include "platform/linux/QtText.h"
#include "platform/linux/Services.h"

namespace platform::linux_ {
namespace {

constexpr uint32_t MB_ICONMASK = 0xF0, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30;

QMessageBox::Icon iconOf(uint32_t flags) {
    switch (flags & MB_ICONMASK) {
        case MB_ICONERROR: return QMessageBox::Critical;
        case MB_ICONQUESTION: return QMessageBox::Question;
        case MB_ICONWARNING: return QMessageBox::Warning;
        case MB_ICONINFORMATION: return QMessageBox::Information;
        default: return QMessageBox::NoIcon;
    }
}

// One line per box: "tovra: Error: Unable to write to ...".
void writeToStandardError(const QString& caption, const QString& text) {
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stderr, "tovra: %s: %s\n", caption.toUtf8().constData(),
                 line.toUtf8().constData());
    std::fflush(stderr);
}

class QtMessageBoxes final : public MessageBoxes {
public:
    explicit QtMessageBoxes(QtLoopService& loop) : FLoop(loop) {}
    int MessageBox(const ui::TComponent*, const std::u16string& text, const std::u16string& caption,
                   uint32_t flags) override {
        return runBox(toQ(text), toQ(caption), flags);
    }
    void ShowError(const std::u16string& text) override {
        // The toolkit's own error box: the critical icon and the standard "Error" caption.
        runBox(toQ(text), QCoreApplication::translate("QMessageBox", "Error"),
               MB_ICONERROR);
    }

private:
    int runBox(const QString& text, const QString& caption, uint32_t flags) {
        if (FLoop.Ending()) {
            writeToStandardError(caption, text);
            return IDOK;
        }
        QMessageBox box(iconOf(flags), caption, text, QMessageBox::Ok);
        if (flags & MB_TOPMOST) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        bool unread = false;
        QtLoopService::EndingListener closeAtEnd(FLoop, [&] {
            unread = true;
            box.done(QMessageBox::Ok);
        });
        box.exec();
        if (unread) writeToStandardError(caption, text);
        return IDOK;
    }
    QtLoopService& FLoop;
};
}  // namespace

std::unique_ptr<MessageBoxes> makeMessageBoxes(QtLoopService& loop) {
    return std::make_unique<QtMessageBoxes>(loop);
}

}  // namespace platform::linux_
