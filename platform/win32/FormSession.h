#pragma once
// A form of the component model on screen as a top-level window with native controls, for
// one modal showing. The model is the truth: the window is built from it, refreshed whenever
// it reports a change, and every user edit goes back into it (so its change events fire); the
// nested loop ends once the form has a ModalResult.
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/win32/FormControls.h"
#include "platform/win32/FormFonts.h"
#include "platform/win32/WindowHandles.h"

namespace ui {
class TControl;
class TForm;
class TWinControl;
}  // namespace ui

namespace platform::win32 {

class FormSession {
public:
    // `owner`: the program's hidden main window, disabled while the form is shown.
    FormSession(ui::TForm& form, ::HWND owner);
    ~FormSession();
    FormSession(const FormSession&) = delete;
    FormSession& operator=(const FormSession&) = delete;

    ui::TForm& Form() { return FForm; }
    ::HWND Window() const { return FWindow.get(); }

    // Shows the window and runs the nested loop until the form has a result; `front`: raised
    // over other programs' windows too. The window is hidden when this returns.
    void Show(bool front);
    void Raise();
    // The model changed outside the user's edits.
    void Changed();

private:
    static LRESULT CALLBACK WindowProc(::HWND, UINT, WPARAM, LPARAM);
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);

    void Refresh();
    void Walk(ui::TWinControl& parent, POINT origin, bool visible, std::set<ui::TControl*>& live,
              ::HWND& above);
    void SizeWindow();
    void PlaceWindow();
    void FocusActiveControl();
    void FocusMoved();
    void PressCancel();
    int DefaultButtonId();
    NativeControl* Find(::HWND w);
    // After a user's edit: the model may have refused or changed more than the one control.
    void Edited();

    ui::TForm& FForm;
    ::HWND FOwner;
    UINT FDpi = 96;
    FontCache FFonts;  // outlives the controls that use its fonts
    UniqueWindow FWindow;
    // Destroyed before the window, which would otherwise take the controls with it first.
    std::map<ui::TControl*, std::unique_ptr<NativeControl>> FControls;
    int FNextId = 100;  // clear of IDOK and IDCANCEL, which the dialog keys send
    ui::TWinControl* FFocused = nullptr;
    ::HWND FLastFocus = nullptr;
    bool FRefreshing = false;
};

}  // namespace platform::win32
