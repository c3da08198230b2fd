#pragma once
// One native control per control of the component model. The model holds the state; the
// control shows it and hands the user's edits back to the model, whose events then fire.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win32/FormFonts.h"
#include "platform/win32/WindowHandles.h"

namespace ui {
class TControl;
}

namespace platform::win32 {

enum class ControlKind {
    Group,
    Label,
    Preview,
    Button,
    CheckBox,
    Edit,
    TrackBar,
    Spin,
    PictureButton
};

struct NativeControl {
    ui::TControl* Control = nullptr;
    ControlKind Kind = ControlKind::Label;
    UniqueWindow Window;
    UniqueWindow Arrows;  // a spin box's up-down control beside its edit
    // The picture of a button, made from the model's bytes at the window's DPI.
    UniqueIcon Picture;
    std::vector<uint8_t> PictureBytes;
    UINT PictureDpi = 0;
    int PictureSize = 0;
    bool Flat = false;      // as a picture button was last drawn
    int TickFrequency = 0;  // as a trackbar was last given
    UniqueBrush Background;
    COLORREF BackgroundColor = 0;
    // Set while the model's state is put into the control: what the control reports then is
    // its own echo, not the user's.
    bool Applying = false;
};

// The native control for `c`, a hidden child of `form` with the command id `id`; null for a
// control with no rendering of its own (a plain container).
std::unique_ptr<NativeControl> CreateNativeControl(ui::TControl& c, ::HWND form, int id);
// Brings the control up to date with its model: `bounds` in the form's client pixels at
// `dpi`, visible when it and all its parents are.
void ApplyControl(NativeControl& n, RECT bounds, bool visible, UINT dpi, FontCache& fonts);

// The user's actions, handed to the model: a notification of WM_COMMAND, a move of a
// trackbar (WM_HSCROLL, WM_VSCROLL). True when the model was told something.
bool ControlCommand(NativeControl& n, UINT code);
bool ControlScrolled(NativeControl& n);
// WM_DRAWITEM of an owner-drawn control.
void DrawControl(NativeControl& n, const DRAWITEMSTRUCT& item);
// WM_CTLCOLOR*: the brush for the control's background with `dc` set up for its text; null
// where the system's colours are the model's.
HBRUSH ControlColors(NativeControl& n, HDC dc, UINT msg);

}  // namespace platform::win32
