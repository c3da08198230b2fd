/*
 * Implements a preview window class whose PreviewLook lives on the heap, attached through
 * GWLP_USERDATA at WM_NCCREATE and deleted at WM_NCDESTROY. SetPreviewLook copies a new look in
 * and repaints only on a change, PreviewExtent measures what PaintPreview will draw, and
 * PaintPreview fills the background, draws the border, then the single-line text inside it.
 * PreviewClass must run before any preview window is created. DrawPictureButton paints owner-drawn
 * buttons and shares no state with the previews.
 */
#include "platform/win32/FormPainting.h"

#include <algorithm>
#include <stdexcept>

#include "platform/win32/DpiScale.h"
#include "platform/win32/WindowHandles.h"

namespace platform::win32 {
namespace {

constexpr wchar_t PreviewClassName[] = L"TovraPreview";

// Null before WM_NCCREATE and after WM_NCDESTROY, which is why every caller checks it.
PreviewLook* LookOf(::HWND w) {
    return reinterpret_cast<PreviewLook*>(::GetWindowLongPtrW(w, GWLP_USERDATA));
}

void PaintPreview(::HWND w, HDC dc, const PreviewLook& look) {
    RECT rc;
    ::GetClientRect(w, &rc);
    UniqueBrush back(::CreateSolidBrush(look.Background));
    ::FillRect(dc, &rc, back.get());
    // Shrinks by the border, so the text is laid out inside it.
    RECT inner = rc;
    if (look.Border == PreviewBorder::Single) {
        // Black and one line at 96 DPI, like the tray face's border; as much thicker as the
        // DPI is.
        int line = std::max(1, Scaled(1, ::GetDpiForWindow(w)));
        HBRUSH frame = HBRUSH(::GetStockObject(BLACK_BRUSH));
        // Each pass frames one pixel ring and moves in by one; when Scaled gives 2, the text
        // rectangle ends 2 pixels in on each side.
        for (int i = 0; i < line; ++i) {
            ::FrameRect(dc, &inner, frame);
            ::InflateRect(&inner, -1, -1);
        }
    } else if (look.Border == PreviewBorder::Sunken) {
        ::DrawEdge(dc, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    }
    // The border is drawn even without text; BF_ADJUST has already pulled inner in past the sunken
    // edge.
    if (look.Text.empty()) return;
    Selection font(dc, look.Font ? HGDIOBJ(look.Font) : ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::IsWindowEnabled(w) ? look.TextColor : ::GetSysColor(COLOR_GRAYTEXT));
    ::DrawTextW(dc, look.Text.c_str(), int(look.Text.size()), &inner,
                look.Align | DT_VCENTER | DT_SINGLELINE);
}

LRESULT CALLBACK PreviewProc(::HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        // Made here so the look exists for every later message; break lets DefWindowProc let
        // creation go on.
        case WM_NCCREATE:
            ::SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new PreviewLook));
            break;
        // Zeroing the user data keeps any later message off the freed look.
        case WM_NCDESTROY:
            delete LookOf(w);
            ::SetWindowLongPtrW(w, GWLP_USERDATA, 0);
            break;
        case WM_ERASEBKGND:
            return 1;  // the paint covers every pixel
        // The text colour depends on the enabled state, so the preview is repainted.
        case WM_ENABLE:
            ::InvalidateRect(w, nullptr, FALSE);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(w, &ps);
            if (PreviewLook* look = LookOf(w)) PaintPreview(w, dc, *look);
            ::EndPaint(w, &ps);
            return 0;
        }
        // Paints into the DC the sender passes rather than the window's own.
        case WM_PRINTCLIENT:
            if (PreviewLook* look = LookOf(w)) PaintPreview(w, HDC(wParam), *look);
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(w, msg, wParam, lParam);
}

}  // namespace

const wchar_t* PreviewClass() {
    // The static registers at most once; a failure stores 0, so every later call throws.
    static const ATOM atom = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = PreviewProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = PreviewClassName;
        return ::RegisterClassExW(&wc);
    }();
    if (!atom) throw std::runtime_error("cannot register the preview window class");
    return PreviewClassName;
}

void SetPreviewLook(::HWND preview, const PreviewLook& look) {
    PreviewLook* mine = LookOf(preview);
    // Returns when the window has no look, or when the look is unchanged, so there is no repaint.
    if (!mine || *mine == look) return;
    *mine = look;
    ::InvalidateRect(preview, nullptr, FALSE);
}

// DT_CALCRECT from 0,0 leaves the text's width and height in right and bottom; the border adds
// both sides. For 50x13 text: Single at one pixel gives 52x15, Sunken gives 54x17.
SIZE PreviewExtent(::HWND preview) {
    SIZE size{0, 0};
    PreviewLook* look = LookOf(preview);
    WindowDc dc(preview);
    if (!look || !dc.get()) return size;
    Selection font(dc.get(), look->Font ? HGDIOBJ(look->Font) : ::GetStockObject(DEFAULT_GUI_FONT));
    RECT r{0, 0, 0, 0};
    ::DrawTextW(dc.get(), look->Text.c_str(), int(look->Text.size()), &r,
                DT_CALCRECT | DT_SINGLELINE);
    // A single line is drawn as thick as the DPI makes one pixel; a sunken edge is two.
    int edge = 0;
    if (look->Border == PreviewBorder::Single)
        edge = 2 * std::max(1, Scaled(1, ::GetDpiForWindow(preview)));
    else if (look->Border == PreviewBorder::Sunken)
        edge = 4;
    return SIZE{r.right + edge, r.bottom + edge};
}

void DrawPictureButton(const DRAWITEMSTRUCT& item, HICON picture, int pictureSize,
                       const std::wstring& caption, bool flat) {
    HDC dc = item.hDC;
    RECT rc = item.rcItem;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
    if (!flat)
        ::DrawFrameControl(dc, &rc, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    else if (pressed)
        ::DrawEdge(dc, &rc, BDR_SUNKENOUTER, BF_RECT);
    // The content moves one pixel right and down while pressed.
    const int shift = pressed ? 1 : 0;
    int textWidth = 0;
    // The button's own font, else the default GUI font.
    HGDIOBJ font = HGDIOBJ(::SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
    Selection selected(dc, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
    if (!caption.empty()) {
        RECT r{0, 0, 0, 0};
        ::DrawTextW(dc, caption.c_str(), int(caption.size()), &r, DT_CALCRECT | DT_SINGLELINE);
        textWidth = r.right;
    }
    // There is a gap only when both picture and caption are present.
    const int gap = picture && textWidth ? 4 : 0;
    const int content = (picture ? pictureSize : 0) + gap + textWidth;
    // For example, a 100-wide button with a 16 picture and 40 text: content 60, x = left + 20.
    int x = rc.left + (rc.right - rc.left - content) / 2 + shift;
    if (picture) {
        int y = rc.top + (rc.bottom - rc.top - pictureSize) / 2 + shift;
        ::DrawStateW(dc, nullptr, nullptr, LPARAM(picture), 0, x, y, pictureSize, pictureSize,
                     DST_ICON | (disabled ? DSS_DISABLED : DSS_NORMAL));
        x += pictureSize + gap;
    }
    if (textWidth) {
        // Spans the button's full height, so DT_VCENTER centres the caption.
        RECT r{x, rc.top + shift, x + textWidth, rc.bottom + shift};
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, ::GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        ::DrawTextW(dc, caption.c_str(), int(caption.size()), &r, DT_VCENTER | DT_SINGLELINE);
    }
}

}  // namespace platform::win32
