// The tray icon's ties to the application's windows: hidden start, re-adding after the tray
// host restarts, minimise-to-tray and restore, and the window-finding operations.
#include "platform/Platform.h"
#include "tray/CoolTrayIcon.h"
#include "tray/WindowMessages.h"
#include "ui/Forms.h"

namespace tray {
namespace {
// Null until SetTrayApplication is called. Every use below checks it, either directly or through
// OwnerIsWindow.
TTrayApplication* gApplication = nullptr;
using namespace msg;
}  // namespace

void SetTrayApplication(TTrayApplication* app) { gApplication = app; }
TTrayApplication* TrayApplication() { return gApplication; }

bool TCoolTrayIcon::OwnerIsWindow() const {
    return Owner() && gApplication && gApplication->IsWindow(Owner());
}

void TCoolTrayIcon::HideTaskbarIcon() {
    // Visibility is read first, so the setter is only called when it would change something.
    if (gApplication && gApplication->TaskbarButtonVisible())
        gApplication->SetTaskbarButtonVisible(false);
}

void TCoolTrayIcon::ShowTaskbarIcon() {
    if (gApplication && !gApplication->TaskbarButtonVisible())
        gApplication->SetTaskbarButtonVisible(true);
}

void TCoolTrayIcon::ShowMainForm() {
    // Returns quietly when the owner is not an application window or there is no main form.
    if (!OwnerIsWindow() || !gApplication->MainFormExists()) return;
    gApplication->Restore();
    if (gApplication->MainFormMinimized()) gApplication->SetMainFormNormal();
    gApplication->SetMainFormVisible(true);
    gApplication->BringToFront(nullptr);
}

void TCoolTrayIcon::HideMainForm() {
    if (!OwnerIsWindow() || !gApplication->MainFormExists()) return;
    gApplication->SetMainFormVisible(false);
    HideTaskbarIcon();
}

void TCoolTrayIcon::DoMinimizeToTray() {
    HideMainForm();
    // Runs even when HideMainForm returned early, so minimising always leaves the tray icon
    // visible.
    SetIconVisible(true);
}

void TCoolTrayIcon::ApplicationWindowHook(uint32_t Msg, uint64_t wParam, int64_t) {
    if (!FHooked) return;
    // The zero check keeps an unregistered message id from matching message 0. After the tray host
    // restarts, the icon is added again only if it was meant to be visible.
    if (TaskbarCreatedMessage() != 0 && Msg == TaskbarCreatedMessage()) {
        if (FIconVisible) AddTrayIcon();
        return;
    }
    switch (Msg) {
        case WM_SIZE:
            if (wParam == SIZE_MINIMIZED && FMinimizeToTray) DoMinimizeToTray();
            break;
        case WM_WINDOWPOSCHANGED:
            // SettingMDIForm is one-shot: it is cleared by the first WM_WINDOWPOSCHANGED that sees
            // a main form, whether or not that form is an MDI frame. OnStartup may set show to
            // false to hide the taskbar button.
            if (SettingMDIForm && gApplication && gApplication->MainFormExists()) {
                if (gApplication->MainFormIsMDIFrame()) {
                    bool show = true;
                    if (OnStartup) OnStartup(this, show);
                    if (!show) HideTaskbarIcon();
                }
                SettingMDIForm = false;
            }
            break;
        case WM_SYSCOMMAND:
            // The main form is restored and shown, but the taskbar button is not shown again here.
            if (wParam == SC_RESTORE && gApplication && gApplication->MainFormExists()) {
                if (gApplication->MainFormMinimized()) gApplication->SetMainFormNormal();
                gApplication->SetMainFormVisible(true);
            }
            break;
        default:
            break;
    }
}

void TCoolTrayIcon::HookOwnerWindow() {
    // Only owners that are forms get a hook; the handle is kept for UnhookOwnerWindow.
    if (auto* form = dynamic_cast<ui::TForm*>(Owner()))
        FOwnerHook = form->AddWindowHook([this](uint32_t Msg, uint64_t wParam, int64_t lParam) {
            return OwnerWindowProc(Msg, wParam, lParam);
        });
}

void TCoolTrayIcon::UnhookOwnerWindow() {
    // The owner frees its components while it is still whole, so it is still a form here.
    if (auto* form = dynamic_cast<ui::TForm*>(Owner()); form && FOwnerHook)
        form->RemoveWindowHook(FOwnerHook);
    // Cleared either way, so a second unhook does nothing.
    FOwnerHook = 0;
}

bool TCoolTrayIcon::OwnerWindowProc(uint32_t Msg, uint64_t wParam, int64_t lParam) {
    if (!FHooked || !OwnerIsWindow()) return false;
    // When the owner is shown, the application is brought forward first and the owner after it.
    // Returning false lets the message go on.
    if (Msg == WM_SHOWWINDOW && wParam == 1 && lParam == 0) {
        gApplication->BringToFront(nullptr);
        gApplication->BringToFront(Owner());
        return false;
    }
    // A close during termination is not turned into a minimise. Both FMinimizeToTray and an
    // assigned OnMinimizeToTray are needed, and only then is the message consumed with true.
    bool parentClosing = Msg == WM_SHOWWINDOW && wParam == 0 && lParam == 1 &&
                         !gApplication->Terminated();
    bool minimize = Msg == WM_SYSCOMMAND && wParam == SC_MINIMIZE;
    if ((parentClosing || minimize) && FMinimizeToTray && OnMinimizeToTray) {
        OnMinimizeToTray(this);
        DoMinimizeToTray();
        return true;
    }
    return false;
}

platform::HWND TCoolTrayIcon::GetTooltipHandle() {
    return platform::thePlatform().notifyArea().FindShellTooltip(false);
}

platform::HWND TCoolTrayIcon::GetBalloonHintHandle() {
    return platform::thePlatform().notifyArea().FindShellTooltip(true);
}

// Example: with a caption height of 20, c = 19, and client point (45, 7) gives (45 % 19 - 1, 7 %
// 19 - 1) = (6, 6). An X of -5 gives -5 % 19 - 1 = -6.
platform::Point TCoolTrayIcon::GetClientIconPos(int X, int Y) {
    auto& area = platform::thePlatform().notifyArea();
    int c = area.CaptionHeight() - 1;
    platform::Point p = area.ScreenToClientAt({X, Y});
    if (c <= 0) return {p.X - 1, p.Y - 1};  // no caption: nothing to divide by
    return {p.X % c - 1, p.Y % c - 1};  // % keeps the dividend's sign
}

}  // namespace tray
