// Message boxes with MessageBoxW. Its own modal loop dispatches the thread's messages, so the
// program's timers go on while a box is open. Once the program is asked to end nobody is there
// to answer: the text goes to standard error, and an open box is closed.
#include <cstdio>

#include "platform/win32/WideText.h"
#include "platform/win32/Win32Loop.h"
#include "platform/win32/WindowServices.h"
#include "ui/Text.h"

namespace platform::win32 {
namespace {

// The box this thread is opening: MessageBoxW does not hand out its window, so a hook of the
// thread notes the first top-level window made while it runs.
thread_local ::HWND* tBoxWindow = nullptr;

LRESULT CALLBACK NoteBoxWindow(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && tBoxWindow && !*tBoxWindow) {
        const CREATESTRUCTW* cs = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
        if (!(cs->style & WS_CHILD)) *tBoxWindow = reinterpret_cast<::HWND>(wParam);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

struct HookRemover {
    void operator()(HHOOK h) const { ::UnhookWindowsHookEx(h); }
};
using UniqueHook = std::unique_ptr<std::remove_pointer_t<HHOOK>, HookRemover>;

// One line per box: "tovra: Error: Unable to write to ...".
void WriteToStandardError(const std::u16string& caption, const std::u16string& text) {
    std::u16string line = text;
    for (char16_t& c : line)
        if (c == u'\r' || c == u'\n') c = u' ';
    std::fprintf(stderr, "tovra: %s: %s\n", ui::ToUtf8(caption).c_str(), ui::ToUtf8(line).c_str());
    std::fflush(stderr);
}

class Win32MessageBoxes final : public MessageBoxes {
public:
    explicit Win32MessageBoxes(Win32Loop& loop) : FLoop(loop) {}

    int MessageBox(const ui::TComponent* owner, const std::u16string& text,
                   const std::u16string& caption, uint32_t flags) override {
        // Every owner of the program is its one main window.
        return RunBox(owner ? FLoop.Window() : nullptr, text, caption, flags);
    }

    void ShowError(const std::u16string& text) override {
        RunBox(nullptr, text, u"Error", MB_OK | MB_ICONERROR | MB_TASKMODAL);
    }

private:
    int RunBox(::HWND owner, const std::u16string& text, const std::u16string& caption,
               uint32_t flags) {
        if (FLoop.Ending()) {
            WriteToStandardError(caption, text);
            return IDOK;
        }
        ::HWND box = nullptr;
        bool unread = false;
        Win32Loop::EndingListener closeAtEnd(FLoop, [&] {
            unread = true;
            if (box) ::EndDialog(box, IDOK);
        });
        ::HWND* outer = tBoxWindow;
        tBoxWindow = &box;
        UniqueHook hook(::SetWindowsHookExW(WH_CBT, &NoteBoxWindow, nullptr,
                                            ::GetCurrentThreadId()));
        int answer = ::MessageBoxW(owner, Wide(text).c_str(), Wide(caption).c_str(), flags);
        hook.reset();
        tBoxWindow = outer;
        if (unread) WriteToStandardError(caption, text);
        return answer == 0 ? IDOK : answer;  // 0: no box could be shown; nothing to wait for
    }

    Win32Loop& FLoop;
};

}  // namespace

std::unique_ptr<MessageBoxes> makeMessageBoxes(Win32Loop& loop) {
    return std::make_unique<Win32MessageBoxes>(loop);
}

}  // namespace platform::win32
