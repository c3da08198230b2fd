// Message boxes with MessageBoxW. Its own modal loop dispatches the thread's messages, so the
// program's timers go on while a box is open.
#include "platform/win32/WindowServices.h"
#include "platform/win32/WideText.h"

namespace platform::win32 {
namespace {

class Win32MessageBoxes final : public MessageBoxes {
public:
    explicit Win32MessageBoxes(std::function<::HWND()> mainWindow)
        : FMainWindow(std::move(mainWindow)) {}

    int MessageBox(const ui::TComponent* owner, const std::u16string& text,
                   const std::u16string& caption, uint32_t flags) override {
        // Every owner of the program is its one main window.
        ::HWND wnd = owner && FMainWindow ? FMainWindow() : nullptr;
        int answer = ::MessageBoxW(wnd, Wide(text).c_str(), Wide(caption).c_str(), flags);
        return answer == 0 ? IDOK : answer;  // 0: no box could be shown; nothing to wait for
    }

    void ShowError(const std::u16string& text) override {
        ::MessageBoxW(nullptr, Wide(text).c_str(), L"Error", MB_OK | MB_ICONERROR | MB_TASKMODAL);
    }

private:
    std::function<::HWND()> FMainWindow;
};

}  // namespace

std::unique_ptr<MessageBoxes> makeMessageBoxes(std::function<::HWND()> mainWindow) {
    return std::make_unique<Win32MessageBoxes>(std::move(mainWindow));
}

}  // namespace platform::win32
