#include "platform/win32/FormSession.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "platform/win32/DpiScale.h"
#include "platform/win32/Guarded.h"
#include "platform/win32/WideText.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

#include <commctrl.h>  // after <windows.h>, which it needs

namespace platform::win32 {
namespace {

constexpr wchar_t FormClassName[] = L"TovraForm";

void RegisterOnce() {
    static const ATOM atom = [] {
        INITCOMMONCONTROLSEX icc{sizeof icc,
                                 ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
        ::InitCommonControlsEx(&icc);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;  // until the session is attached in WM_NCCREATE
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hIcon = ::LoadIconW(wc.hInstance, L"MAINICON");  // none in test programs
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = FormClassName;
        return ::RegisterClassExW(&wc);
    }();
    if (!atom) throw std::runtime_error("cannot register the form window class");
}

struct FrameStyle {
    DWORD Style, ExStyle;
};

FrameStyle FrameOf(ui::TFormBorderStyle b) {
    constexpr DWORD captioned = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    switch (b) {
        case ui::bsNone:
            return {WS_POPUP, 0};
        case ui::bsSingle:
            return {captioned, 0};
        case ui::bsSizeable:
            return {captioned | WS_THICKFRAME, 0};
        case ui::bsToolWindow:
            return {captioned, WS_EX_TOOLWINDOW};
        case ui::bsSizeToolWin:
            return {captioned | WS_THICKFRAME, WS_EX_TOOLWINDOW};
        default:
            return {captioned, WS_EX_DLGMODALFRAME};  // bsDialog
    }
}

bool Sizeable(ui::TFormBorderStyle b) { return b == ui::bsSizeable || b == ui::bsSizeToolWin; }

// Tab moves in TabOrder, controls without one following in creation order. The native tab
// chain is the windows' stacking order, so siblings are stacked in that order; a control
// without a window (a label) goes just before the next windowed control made after it, as
// the control its text names.
std::vector<ui::TControl*> TabSorted(ui::TWinControl& parent) {
    const int count = parent.ControlCount();
    std::vector<int> keys(size_t(count), INT_MAX);
    int next = INT_MAX;
    for (int i = count - 1; i >= 0; --i) {
        if (auto* wc = dynamic_cast<ui::TWinControl*>(parent.Controls(i)))
            next = wc->TabOrder() < 0 ? INT_MAX : wc->TabOrder();
        keys[size_t(i)] = next;
    }
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    std::vector<ui::TControl*> out;
    for (int i : order) out.push_back(parent.Controls(i));
    return out;
}

// Stacks `w` right below `above` (on top when null), touching nothing that is in place.
void StackBelow(::HWND w, ::HWND above) {
    if (::GetWindow(w, GW_HWNDPREV) == above) return;
    ::SetWindowPos(w, above, 0, 0, 0, 0,  // null: HWND_TOP
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

}  // namespace

FormSession::FormSession(ui::TForm& form, ::HWND owner) : FForm(form), FOwner(owner) {
    RegisterOnce();
    FrameStyle frame = FrameOf(form.BorderStyle());
    // Made where it will show, so that it has that monitor's DPI from the start.
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    ::GetMonitorInfoW(::MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &mi);
    const POINT centre{(mi.rcWork.left + mi.rcWork.right) / 2,
                       (mi.rcWork.top + mi.rcWork.bottom) / 2};
    FWindow.reset(::CreateWindowExW(frame.ExStyle | WS_EX_CONTROLPARENT, FormClassName,
                                    Wide(form.Caption()).c_str(), frame.Style, centre.x, centre.y,
                                    0, 0, owner, nullptr, ::GetModuleHandleW(nullptr), nullptr));
    if (!FWindow) throw std::runtime_error("cannot create the form window");
    ::SetWindowLongPtrW(FWindow.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(FWindow.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
    FDpi = ::GetDpiForWindow(FWindow.get());
    if (FDpi == 0) FDpi = DesignDpi;
}

FormSession::~FormSession() {
    // The controls go first and report nothing more to a session that is ending.
    ::SetWindowLongPtrW(FWindow.get(), GWLP_USERDATA, 0);
    FControls.clear();
}

LRESULT CALLBACK FormSession::WindowProc(::HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<FormSession*>(::GetWindowLongPtrW(wnd, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(wnd, msg, wParam, lParam);
    return self->Handle(msg, wParam, lParam);
}

LRESULT FormSession::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    ::HWND self = FWindow.get();
    switch (msg) {
        case WM_COMMAND: {
            if (lParam == 0 && LOWORD(wParam) == IDCANCEL) {
                PressCancel();  // Escape, sent by the dialog keys
                return 0;
            }
            if (NativeControl* n = Find(reinterpret_cast<::HWND>(lParam)))
                if (ControlCommand(*n, HIWORD(wParam))) Edited();
            return 0;
        }
        case WM_HSCROLL:
        case WM_VSCROLL:
            if (NativeControl* n = Find(reinterpret_cast<::HWND>(lParam)))
                if (ControlScrolled(*n)) Edited();
            return 0;
        case WM_DRAWITEM: {
            auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (NativeControl* n = Find(item->hwndItem)) DrawControl(*n, *item);
            return TRUE;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
            if (NativeControl* n = Find(reinterpret_cast<::HWND>(lParam)))
                if (HBRUSH b = ControlColors(*n, reinterpret_cast<HDC>(wParam), msg))
                    return reinterpret_cast<LRESULT>(b);
            break;
        case DM_GETDEFID:
            if (int id = DefaultButtonId()) return MAKELRESULT(id, DC_HASDEFID);
            return 0;
        case WM_CLOSE:
            // The close box is the form's Close: mrCancel unless OnClose refuses. The window
            // itself goes only when the model has its result.
            Guarded([this] { FForm.Close(); });
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) {
                // Back to the control that had the focus, as a dialog does.
                if (FLastFocus && ::IsChild(self, FLastFocus) && ::IsWindowEnabled(FLastFocus))
                    ::SetFocus(FLastFocus);
                else
                    FocusActiveControl();
                return 0;
            }
            break;
        case WM_DPICHANGED: {
            FDpi = HIWORD(wParam);
            auto* r = reinterpret_cast<const RECT*>(lParam);
            ::SetWindowPos(self, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            Refresh();
            return 0;
        }
        default:
            break;
    }
    return ::DefWindowProcW(self, msg, wParam, lParam);
}

void FormSession::Show(bool front) {
    Refresh();
    PlaceWindow();
    // Modal: the program's other window takes no input until the form is done.
    struct OwnerDisabled {
        ::HWND Owner;
        explicit OwnerDisabled(::HWND o) : Owner(o) {
            if (Owner) ::EnableWindow(Owner, FALSE);
        }
        // Before the form hides, so the owner can take the activation back.
        ~OwnerDisabled() {
            if (Owner) ::EnableWindow(Owner, TRUE);
        }
    };
    {
        OwnerDisabled disabled(FOwner);
        ::ShowWindow(FWindow.get(), SW_SHOW);
        ::SetForegroundWindow(FWindow.get());
        if (front) Raise();
        FFocused = nullptr;
        FocusActiveControl();
        MSG m;
        while (FForm.ModalResult() == ui::mrNone) {
            BOOL got = ::GetMessageW(&m, nullptr, 0, 0);
            if (got == 0) {
                ::PostQuitMessage(int(m.wParam));  // for the loop that owns the quit
                break;
            }
            if (got == -1) break;
            // Tab, Shift+Tab, Return, Escape and the arrows as in every dialog.
            if (!::IsDialogMessageW(FWindow.get(), &m)) {
                ::TranslateMessage(&m);
                ::DispatchMessageW(&m);
            }
            FocusMoved();
        }
    }
    ::ShowWindow(FWindow.get(), SW_HIDE);
}

void FormSession::Raise() {
    ::HWND w = FWindow.get();
    if (!::IsWindowVisible(w)) return;
    // Over other programs' windows too, even where the system refuses the foreground.
    // (HWND_TOPMOST and HWND_NOTOPMOST; their macros name the seam's HWND in this namespace.)
    ::SetWindowPos(w, reinterpret_cast<::HWND>(LONG_PTR(-1)), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetWindowPos(w, reinterpret_cast<::HWND>(LONG_PTR(-2)), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetForegroundWindow(w);
}

void FormSession::Changed() {
    if (FForm.ModalResult() != ui::mrNone) {
        ::PostMessageW(FWindow.get(), WM_NULL, 0, 0);  // wakes the loop, which then ends
        return;
    }
    Refresh();
    FocusActiveControl();
}

void FormSession::Edited() {
    if (FForm.ModalResult() == ui::mrNone) Refresh();
}

void FormSession::Refresh() {
    if (FRefreshing) return;
    FRefreshing = true;
    struct Done {
        bool& f;
        ~Done() { f = false; }
    } done{FRefreshing};
    std::wstring caption = Wide(FForm.Caption());
    std::wstring now(size_t(::GetWindowTextLengthW(FWindow.get())) + 1, L'\0');
    now.resize(size_t(::GetWindowTextW(FWindow.get(), now.data(), int(now.size()))));
    if (now != caption) ::SetWindowTextW(FWindow.get(), caption.c_str());
    SizeWindow();
    std::set<ui::TControl*> live;
    Guarded([&] {
        ::HWND above = nullptr;
        Walk(FForm, POINT{0, 0}, true, live, above);
    });
    for (auto it = FControls.begin(); it != FControls.end();) {
        if (!live.count(it->first)) {
            if (FFocused == it->first) FFocused = nullptr;
            it = FControls.erase(it);
        } else {
            ++it;
        }
    }
}

void FormSession::Walk(ui::TWinControl& parent, POINT origin, bool visible,
                       std::set<ui::TControl*>& live, ::HWND& above) {
    for (ui::TControl* c : TabSorted(parent)) {
        live.insert(c);
        const bool shown = visible && c->Visible();
        const POINT at{origin.x + c->Left(), origin.y + c->Top()};
        std::unique_ptr<NativeControl>& n = FControls[c];
        if (!n) n = CreateNativeControl(*c, FWindow.get(), FNextId++);
        if (n) {
            ApplyControl(*n, ScaledRect(at.x, at.y, c->Width(), c->Height(), FDpi), shown, FDpi,
                         FFonts);
            StackBelow(n->Window.get(), above);
            above = n->Window.get();
            if (n->Arrows) {
                StackBelow(n->Arrows.get(), above);
                above = n->Arrows.get();
            }
        }
        // Children of a container sit in the form's own client area, offset by the container:
        // one level of windows keeps the dialog keys and the notifications in one place.
        if (auto* wc = dynamic_cast<ui::TWinControl*>(c)) Walk(*wc, at, shown, live, above);
    }
}

void FormSession::SizeWindow() {
    const ui::TFormBorderStyle b = FForm.BorderStyle();
    ::HWND w = FWindow.get();
    if (Sizeable(b) && ::IsWindowVisible(w)) return;  // the user's size stays
    FrameStyle frame = FrameOf(b);
    RECT r{0, 0, Scaled(FForm.ClientWidth(), FDpi), Scaled(FForm.ClientHeight(), FDpi)};
    ::AdjustWindowRectExForDpi(&r, frame.Style, FALSE, frame.ExStyle, FDpi);
    RECT now;
    ::GetWindowRect(w, &now);
    if (now.right - now.left == r.right - r.left && now.bottom - now.top == r.bottom - r.top)
        return;
    ::SetWindowPos(w, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormSession::PlaceWindow() {
    ::HWND w = FWindow.get();
    RECT r;
    ::GetWindowRect(w, &r);
    int x = FForm.Left(), y = FForm.Top();
    if (FForm.Position() != ui::poDesigned) {
        // Every centred position centres on the screen: the program has no other window.
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        ::GetMonitorInfoW(::MonitorFromWindow(w, MONITOR_DEFAULTTOPRIMARY), &mi);
        x = mi.rcWork.left + (mi.rcWork.right - mi.rcWork.left - (r.right - r.left)) / 2;
        y = mi.rcWork.top + (mi.rcWork.bottom - mi.rcWork.top - (r.bottom - r.top)) / 2;
        // A caption above the screen could never be dragged back.
        x = std::max<int>(x, mi.rcWork.left);
        y = std::max<int>(y, mi.rcWork.top);
    }
    ::SetWindowPos(w, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormSession::FocusActiveControl() {
    ui::TWinControl* active = FForm.ActiveControl();
    if (active == FFocused) return;
    FFocused = active;
    auto it = FControls.find(active);
    if (it == FControls.end() || !it->second) return;
    ::HWND w = it->second->Window.get();
    ::SetFocus(w);
    FLastFocus = ::GetFocus();
}

void FormSession::FocusMoved() {
    ::HWND f = ::GetFocus();
    if (f == FLastFocus) return;
    if (!f || (f != FWindow.get() && !::IsChild(FWindow.get(), f))) return;  // another window
    FLastFocus = f;
    for (auto& [control, n] : FControls) {
        if (!n || (n->Window.get() != f && n->Arrows.get() != f && !::IsChild(n->Window.get(), f)))
            continue;
        auto* wc = dynamic_cast<ui::TWinControl*>(control);
        if (!wc || wc == FForm.ActiveControl()) return;
        FFocused = wc;
        Guarded([&] { FForm.SetActiveControl(wc); });
        return;
    }
}

// Escape presses the form's Cancel button, as its click would.
void FormSession::PressCancel() {
    for (auto& [control, n] : FControls) {
        auto* b = dynamic_cast<ui::TButton*>(control);
        if (b && b->Cancel() && n && ::IsWindowVisible(n->Window.get()) &&
            ::IsWindowEnabled(n->Window.get())) {
            Guarded([b] { b->Click(); });
            Edited();
            return;
        }
    }
}

// Return presses the button that has the focus, else the form's default button.
int FormSession::DefaultButtonId() {
    ::HWND focus = ::GetFocus();
    NativeControl* def = nullptr;
    for (auto& [control, n] : FControls) {
        if (!n || n->Kind != ControlKind::Button) continue;
        if (n->Window.get() == focus) return ::GetDlgCtrlID(focus);
        auto* b = static_cast<ui::TButton*>(control);
        if (!def && b->Default() && ::IsWindowVisible(n->Window.get()) &&
            ::IsWindowEnabled(n->Window.get()))
            def = n.get();
    }
    return def ? ::GetDlgCtrlID(def->Window.get()) : 0;
}

NativeControl* FormSession::Find(::HWND w) {
    if (!w) return nullptr;
    for (auto& [control, n] : FControls)
        if (n && (n->Window.get() == w || n->Arrows.get() == w)) return n.get();
    return nullptr;
}

}  // namespace platform::win32
