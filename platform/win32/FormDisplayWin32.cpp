// Forms of the component model on screen: each modal showing is a session with a window of
// its own; a nested showing stacks on the one that opened it.
#include <memory>
#include <vector>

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
        FSessions.push_back(&s);
        struct Pop {
            std::vector<FormSession*>& v;
            ~Pop() { v.pop_back(); }
        } pop{FSessions};
        bool front = *FFront == &form;
        *FFront = nullptr;
        s.Show(front);
    }

    void BringToFront(ui::TForm& form) override {
        for (auto it = FSessions.rbegin(); it != FSessions.rend(); ++it)
            if (&(*it)->Form() == &form) {
                (*it)->Raise();
                return;
            }
        // The form tells its window is shown just before it asks for it to be shown; a wish
        // that no showing follows in this turn of the loop lapses.
        *FFront = &form;
        if (!hasPlatform()) return;
        std::weak_ptr<const ui::TForm*> wish = FFront;
        thePlatform().loop().Post([wish, f = &form] {
            if (auto w = wish.lock(); w && *w == f) *w = nullptr;
        });
    }

    void FormChanged(ui::TForm& form) override {
        for (auto it = FSessions.rbegin(); it != FSessions.rend(); ++it)
            if (&(*it)->Form() == &form) (*it)->Changed();
    }

private:
    std::function<::HWND()> FMainWindow;
    std::vector<FormSession*> FSessions;  // innermost last
    std::shared_ptr<const ui::TForm*> FFront = std::make_shared<const ui::TForm*>(nullptr);
};

}  // namespace

std::unique_ptr<FormDisplay> makeFormDisplay(std::function<::HWND()> mainWindow) {
    return std::make_unique<Win32FormDisplay>(std::move(mainWindow));
}

}  // namespace platform::win32
