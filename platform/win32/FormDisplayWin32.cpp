// Forms of the component model on screen: each modal showing is a session with a window of
// its own; a nested showing stacks on the one that opened it.
#include <memory>

#include "platform/ModalSessions.h"
#include "platform/win32/FormSession.h"
#include "platform/win32/WindowServices.h"
#include "ui/Forms.h"

namespace platform::win32 {
namespace {

class Win32FormDisplay final : public FormDisplay {
public:
    explicit Win32FormDisplay(std::function<::HWND()> mainWindow)
        : FMainWindow(std::move(mainWindow)) {}

    void ShowModal(ui::TForm& form) override {
        FormSession s(form, FMainWindow ? FMainWindow() : nullptr);
        FSessions.Show(s);
    }
    void BringToFront(ui::TForm& form) override { FSessions.BringToFront(form); }
    void FormChanged(ui::TForm& form) override { FSessions.Changed(form); }

private:
    std::function<::HWND()> FMainWindow;
    ModalSessions<FormSession> FSessions{[](std::function<void()> work) {
        if (hasPlatform()) thePlatform().loop().Post(std::move(work));
    }};
};

}  // namespace

std::unique_ptr<FormDisplay> makeFormDisplay(std::function<::HWND()> mainWindow) {
    return std::make_unique<Win32FormDisplay>(std::move(mainWindow));
}

}  // namespace platform::win32
