// Forms of the component model on screen. The settings window's native controls are not built
// yet: a modal form is answered with Cancel at once, so nothing the user has set is changed.
#include "platform/win32/WindowServices.h"
#include "ui/Forms.h"

namespace platform::win32 {
namespace {

class Win32FormDisplay final : public FormDisplay {
public:
    void ShowModal(ui::TForm& form) override { form.SetModalResult(ui::mrCancel); }
    void FormChanged(ui::TForm&) override {}
};

}  // namespace

std::unique_ptr<FormDisplay> makeFormDisplay() { return std::make_unique<Win32FormDisplay>(); }

}  // namespace platform::win32
