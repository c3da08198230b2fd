#pragma once
// What the settings window draws itself: the previews of the tray face (a small window class
// of their own) and the flat picture buttons (owner-drawn buttons).
#include <string>

#include "platform/win32/Win32Api.h"

namespace platform::win32 {

enum class PreviewBorder { None, Single, Sunken };

// Everything a preview shows; the window keeps its own copy.
struct PreviewLook {
    COLORREF Background = 0, TextColor = 0;
    HFONT Font = nullptr;  // not owned: it outlives the preview
    std::wstring Text;
    UINT Align = DT_LEFT;  // DT_LEFT, DT_CENTER or DT_RIGHT
    PreviewBorder Border = PreviewBorder::None;
    bool operator==(const PreviewLook&) const = default;
};

// The registered class of the preview windows.
const wchar_t* PreviewClass();
// Gives the preview `look`, repainting it when that changes anything.
void SetPreviewLook(::HWND preview, const PreviewLook& look);
// The size the preview needs for its text and border (an auto-sized preview).
SIZE PreviewExtent(::HWND preview);

// Draws a picture button from its WM_DRAWITEM: the face, the edge (a flat button shows one
// only while pressed), the picture centred or beside the caption, greyed when disabled.
void DrawPictureButton(const DRAWITEMSTRUCT& item, HICON picture, int pictureSize,
                       const std::wstring& caption, bool flat);

}  // namespace platform::win32
