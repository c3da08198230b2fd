// The notification area through the shell: Shell_NotifyIconW with the core's record, hidden
// handler windows that turn the shell's callbacks into calls of the core's procedure, and the
// popup menu built from the component model's menu each time it is shown.
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

#include "platform/win32/Guarded.h"
#include "platform/win32/IconPictures.h"
#include "platform/win32/WindowServices.h"
#include "platform/win32/WideText.h"
#include "ui/Menus.h"

namespace platform::win32 {
namespace {

constexpr wchar_t ClassName[] = L"TovraTrayHandler";

LRESULT CALLBACK HandlerProc(::HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

void RegisterOnce() {
    static const ATOM atom = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = HandlerProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = ClassName;
        return ::RegisterClassExW(&wc);
    }();
    if (!atom) throw std::runtime_error("cannot register the tray handler class");
}

struct Handler {
    NotifyArea::WindowProc proc;
};

LRESULT CALLBACK HandlerProc(::HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* h = reinterpret_cast<Handler*>(::GetWindowLongPtrW(wnd, GWLP_USERDATA));
    if (!h || !h->proc) return ::DefWindowProcW(wnd, msg, wParam, lParam);
    intptr_t answer = 0;
    auto proc = h->proc;  // the procedure may destroy its own window
    Guarded([&] { answer = proc(msg, uint64_t(wParam), int64_t(lParam)); });
    switch (msg) {
        // The handler decides these itself: it never closes on request and never objects to
        // the session's end.
        case WM_CLOSE:
        case WM_QUERYENDSESSION:
        case WM_ENDSESSION:
            return answer;
        default:
            // Callbacks, "TaskbarCreated" and other registered messages are the handler's;
            // the system's own messages get their usual processing as well.
            if (msg >= WM_USER) return answer;
            return ::DefWindowProcW(wnd, msg, wParam, lParam);
    }
}

// True while `item` is still reachable from `root` (a click may rebuild the menu).
bool StillIn(const ui::TMenuItem& root, const ui::TMenuItem* item) {
    for (int i = 0; i < root.Count(); ++i)
        if (root.Items(i) == item || StillIn(*root.Items(i), item)) return true;
    return false;
}

void BuildMenu(HMENU menu, const ui::TMenuItem& items, std::map<UINT, ui::TMenuItem*>& ids) {
    for (int i = 0; i < items.Count(); ++i) {
        ui::TMenuItem* item = items.Items(i);
        if (!item->Visible()) continue;
        MENUITEMINFOW mi{};
        mi.cbSize = sizeof mi;
        std::wstring caption = Wide(item->Caption());
        if (item->IsLine()) {
            mi.fMask = MIIM_FTYPE;
            mi.fType = MFT_SEPARATOR;
        } else {
            mi.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_STATE | MIIM_ID;
            mi.fType = item->RadioItem() ? MFT_RADIOCHECK : MFT_STRING;
            mi.dwTypeData = caption.data();
            mi.fState = (item->Enabled() ? MFS_ENABLED : MFS_DISABLED) |
                        (item->Checked() ? MFS_CHECKED : 0) | (item->Default() ? MFS_DEFAULT : 0);
            mi.wID = UINT(ids.size() + 1);
            ids[mi.wID] = item;
            if (item->Count() > 0) {
                HMENU sub = ::CreatePopupMenu();
                BuildMenu(sub, *item, ids);
                mi.fMask |= MIIM_SUBMENU;
                mi.hSubMenu = sub;  // destroyed with its parent
            }
        }
        ::InsertMenuItemW(menu, ::GetMenuItemCount(menu), TRUE, &mi);
    }
}

class Win32NotifyArea final : public NotifyArea {
public:
    explicit Win32NotifyArea(std::function<int()> iconSize) : FIconSize(std::move(iconSize)) {}
    ~Win32NotifyArea() override {
        for (auto& [wnd, h] : FHandlers) {
            ::SetWindowLongPtrW(reinterpret_cast<::HWND>(wnd), GWLP_USERDATA, 0);
            ::DestroyWindow(reinterpret_cast<::HWND>(wnd));
        }
    }

    HWND CreateHandlerWindow(WindowProc proc) override {
        RegisterOnce();
        // Top-level and never shown: a message-only window would miss the "TaskbarCreated"
        // broadcast.
        ::HWND wnd = ::CreateWindowExW(0, ClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                       ::GetModuleHandleW(nullptr), nullptr);
        if (!wnd) return 0;
        auto h = std::make_unique<Handler>(Handler{std::move(proc)});
        ::SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(h.get()));
        FHandlers[HWND(wnd)] = std::move(h);
        return HWND(wnd);
    }

    void DestroyHandlerWindow(HWND wnd) override {
        auto it = FHandlers.find(wnd);
        if (it == FHandlers.end()) return;
        ::SetWindowLongPtrW(reinterpret_cast<::HWND>(wnd), GWLP_USERDATA, 0);
        ::DestroyWindow(reinterpret_cast<::HWND>(wnd));
        FHandlers.erase(it);
    }

    bool Shell_NotifyIcon(uint32_t Message, const NotifyIconData& Data) override {
        // The seam's record has the shell's layout apart from the two handles.
        NOTIFYICONDATAW nid{};
        static_assert(sizeof(NotifyIconData) <= sizeof(NOTIFYICONDATAW));
        std::memcpy(&nid, &Data, sizeof(NotifyIconData));
        nid.cbSize = NOTIFYICONDATAW_V2_SIZE;
        nid.hWnd = reinterpret_cast<::HWND>(Data.hWnd);
        UniqueIcon icon;
        nid.hIcon = nullptr;
        if ((Data.uFlags & NIF_ICON) && Data.hIcon) {
            icon = MakeIcon(*Data.hIcon, FIconSize());
            nid.hIcon = icon.get();
        }
        // The shell keeps its own copy of the icon; ours goes on return.
        return ::Shell_NotifyIconW(Message, &nid) != FALSE;
    }

    uint32_t RegisterWindowMessage(const std::u16string& name) override {
        return ::RegisterWindowMessageW(Wide(name).c_str());
    }

    bool SetForegroundWindow(HWND wnd) override {
        return ::SetForegroundWindow(reinterpret_cast<::HWND>(wnd)) != FALSE;
    }

    void TrackPopupMenu(ui::TPopupMenu& menu, Point at) override {
        if (FHandlers.empty()) return;
        ::HWND owner = reinterpret_cast<::HWND>(FHandlers.begin()->first);
        UniqueMenu hmenu(::CreatePopupMenu());
        if (!hmenu) return;
        std::map<UINT, ui::TMenuItem*> ids;
        BuildMenu(hmenu.get(), *menu.Items(), ids);
        // The menu closes when the user clicks elsewhere only if its owner is in front; the
        // caller brought it there. WM_NULL afterwards lets a second popup open at once.
        UINT chosen = UINT(::TrackPopupMenu(hmenu.get(),
                                            TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                            at.X, at.Y, 0, owner, nullptr));
        ::PostMessageW(owner, WM_NULL, 0, 0);
        auto it = ids.find(chosen);
        if (chosen && it != ids.end() && StillIn(*menu.Items(), it->second)) it->second->Click();
    }

    // Above 96 DPI the shell's small icons are bigger than 16 pixels (24 at 144 DPI): the face
    // is then painted at that size, as enlarging the 16x16 one doubles uneven rows and columns.
    double IconScale() override { return FIconSize() / 16.0; }

    // The shell itself asks for the menu on a right click: nothing to announce in advance.
    void SetIconMenu(HWND, uint32_t, ui::TPopupMenu*) override {}

    HWND FindShellTooltip(bool balloon) override {
        ::HWND tray = ::FindWindowW(L"Shell_TrayWnd", nullptr);
        if (!tray) return 0;
        struct Search {
            DWORD process;
            bool balloon;
            ::HWND found;
        } s{0, balloon, nullptr};
        ::GetWindowThreadProcessId(tray, &s.process);
        ::EnumWindows(
            [](::HWND w, LPARAM lp) -> BOOL {
                auto& s = *reinterpret_cast<Search*>(lp);
                wchar_t cls[32] = {};
                ::GetClassNameW(w, cls, 32);
                DWORD pid = 0;
                ::GetWindowThreadProcessId(w, &pid);
                if (pid != s.process || std::wcscmp(cls, L"tooltips_class32") != 0) return TRUE;
                bool isBalloon = (::GetWindowLongPtrW(w, GWL_STYLE) & 0x2) != 0;  // style bit 0x2: the balloon one
                if (isBalloon != s.balloon) return TRUE;
                s.found = w;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&s));
        return HWND(s.found);
    }

    int CaptionHeight() override { return ::GetSystemMetrics(SM_CYCAPTION); }

    Point ScreenToClientAt(Point screen) override {
        POINT p{screen.X, screen.Y};
        ::HWND w = ::WindowFromPoint(p);
        if (w) ::ScreenToClient(w, &p);
        return {p.x, p.y};
    }

private:
    std::function<int()> FIconSize;
    std::map<HWND, std::unique_ptr<Handler>> FHandlers;
};

}  // namespace

std::unique_ptr<NotifyArea> makeNotifyArea() {
    return std::make_unique<Win32NotifyArea>([] { return SmallIconSize(); });
}

std::unique_ptr<NotifyArea> makeNotifyArea(int iconSize) {
    return std::make_unique<Win32NotifyArea>([iconSize] { return iconSize; });
}

}  // namespace platform::win32
