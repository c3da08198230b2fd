/*
 * Builds Win32 child windows for the component model's controls and keeps them in step with the
 * model in both directions. CreateNativeControl picks a window class and style from the control's
 * dynamic type and creates the window hidden and empty. ApplyControl then pushes font, style,
 * text, value, bounds and visibility into it; each setter compares first, so unchanged state sends
 * no message and causes no repaint. While it runs, the NativeControl's Applying flag is set, and
 * ControlCommand and ControlScrolled drop notifications during that time, so only the user's
 * actions reach the model, each through Guarded. DrawControl and ControlColors answer the
 * owner-draw and colour messages from the same model state.
 */
#include "platform/win32/FormControls.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <optional>
#include <string>

#include "platform/win32/DpiScale.h"
#include "platform/win32/FormPainting.h"
#include "platform/win32/GdiColors.h"
#include "platform/win32/GlyphPictures.h"
#include "platform/win32/Guarded.h"
#include "platform/win32/IconPictures.h"
#include "platform/win32/WideText.h"
#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/StdCtrls.h"
#include "ui/Text.h"

#include <commctrl.h>  // after <windows.h>, which it needs

namespace platform::win32 {
namespace {

// Put the model's state into the control; the control's notifications meanwhile are echoes.
class Applying {
public:
    // The previous value is saved and restored by the destructor rather than cleared. A nested
    // Applying, such as the one in CreateNativeControl or in the spin box's kill-focus path, thus
    // leaves the flag as the outer scope had it.
    explicit Applying(NativeControl& n) : FFlag(n.Applying), FWas(n.Applying) { FFlag = true; }
    ~Applying() { FFlag = FWas; }
    Applying(const Applying&) = delete;
    Applying& operator=(const Applying&) = delete;

private:
    bool& FFlag;
    bool FWas;
};

std::wstring TextOf(::HWND w) {
    // Room for the NUL that GetWindowTextW writes; the string is then cut to the count the call
    // returns, so a length of 0 gives an empty string.
    std::wstring s(size_t(::GetWindowTextLengthW(w)) + 1, L'\0');
    s.resize(size_t(::GetWindowTextW(w, s.data(), int(s.size()))));
    return s;
}

// Only real changes reach the control: resetting a text would move the user's caret.
void SetText(::HWND w, const std::wstring& wanted) {
    if (TextOf(w) != wanted) ::SetWindowTextW(w, wanted.c_str());
}

void SetStyle(::HWND w, DWORD mask, DWORD bits) {
    DWORD style = DWORD(::GetWindowLongPtrW(w, GWL_STYLE));
    // Only the bits in mask come from bits, and the others keep the window's current style.
    // Clearing WS_TABSTOP (0x10000) from 0x50010000 gives 0x50000000.
    DWORD wanted = (style & ~mask) | (bits & mask);
    // SWP_FRAMECHANGED below makes the window take the new style, and the invalidation repaints
    // it; neither happens when nothing changed.
    if (wanted == style) return;
    ::SetWindowLongPtrW(w, GWL_STYLE, LONG_PTR(wanted));
    ::SetWindowPos(w, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(w, nullptr, TRUE);
}

void Place(::HWND w, const RECT& r) {
    RECT now;
    ::GetWindowRect(w, &now);
    ::MapWindowPoints(nullptr, ::GetParent(w), reinterpret_cast<POINT*>(&now), 2);
    if (::EqualRect(&now, &r)) return;
    ::SetWindowPos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetState(::HWND w, bool enabled, bool visible) {
    if (bool(::IsWindowEnabled(w)) != enabled) ::EnableWindow(w, enabled);
    bool shown = (::GetWindowLongPtrW(w, GWL_STYLE) & WS_VISIBLE) != 0;
    // SW_SHOWNA shows without activating, so applying the model does not take the activation.
    if (shown != visible) ::ShowWindow(w, visible ? SW_SHOWNA : SW_HIDE);
}

void SetFont(::HWND w, HFONT font) {
    if (HFONT(::SendMessageW(w, WM_GETFONT, 0, 0)) != font)
        ::SendMessageW(w, WM_SETFONT, WPARAM(font), TRUE);
}

// The size of a single line of `text` in `font`, "&x" shown as an underlined x.
SIZE TextExtent(::HWND w, HFONT font, const std::wstring& text) {
    WindowDc dc(w);
    if (!dc.get()) return SIZE{0, 0};
    // DEFAULT_GUI_FONT stands in when the cache gave no font.
    Selection sel(dc.get(), font ? HGDIOBJ(font) : ::GetStockObject(DEFAULT_GUI_FONT));
    // An empty text still has a line's height.
    RECT r{0, 0, 0, 0};
    ::DrawTextW(dc.get(), text.empty() ? L" " : text.c_str(), text.empty() ? 1 : int(text.size()),
                &r, DT_CALCRECT | DT_SINGLELINE);
    // An empty text measures 0 wide but keeps the height of a line.
    return SIZE{text.empty() ? 0 : r.right, r.bottom};
}

// Leading and trailing spaces are allowed, and nothing else besides the number. " 42 " gives 42,
// while "", "-" and "3000000000" (outside int32) give nullopt.
std::optional<int32_t> ParseInt(const std::wstring& text) {
    const wchar_t* s = text.c_str();
    while (*s == L' ') ++s;
    if (!*s) return std::nullopt;
    wchar_t* end = nullptr;
    long long v = std::wcstoll(s, &end, 10);
    while (end && *end == L' ') ++end;
    if (!end || *end || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return int32_t(v);
}

constexpr int ThumbLength = 18;  // 96-DPI pixels

// The picture of a button from the model's bytes, made again only when they or the DPI change.
HICON PictureOf(NativeControl& n, ui::TBitmap& glyph, int numGlyphs, UINT dpi) {
    // The glyph bytes themselves and the DPI are compared, so the same picture at the same DPI
    // reuses the icon made before.
    if (glyph.Data() == n.PictureBytes && n.PictureDpi == dpi) return n.Picture.get();
    n.PictureBytes = glyph.Data();
    n.PictureDpi = dpi;
    n.Picture.reset();
    n.PictureSize = 0;
    IconImage img = DecodeGlyph(glyph.Data(), numGlyphs);
    // A glyph that does not decode leaves no picture and a size of 0.
    if (img.Pixels.empty()) return nullptr;
    // The larger side of the image, scaled: a 16-pixel glyph at 144 DPI gives an icon of 24
    // pixels.
    n.PictureSize = Scaled(std::max(img.Width, img.Height), dpi);
    n.Picture = MakeIcon(img, n.PictureSize);
    return n.Picture.get();
}

void ApplyTrackBar(NativeControl& n, ui::TTrackBar& t, UINT dpi) {
    ::HWND w = n.Window.get();
    DWORD style = t.Orientation() == ui::trVertical ? TBS_VERT : TBS_HORZ;
    if (t.TickStyle() == ui::tsNone)
        style |= TBS_NOTICKS;
    else if (t.TickStyle() == ui::tsAuto)
        style |= TBS_AUTOTICKS;
    if (t.TickMarks() == ui::tmTopLeft)
        style |= TBS_TOP;
    else if (t.TickMarks() == ui::tmBoth)
        style |= TBS_BOTH;
    // TBS_FIXEDLENGTH is always set, so that the thumb length given below is used.
    SetStyle(w, TBS_VERT | TBS_NOTICKS | TBS_AUTOTICKS | TBS_TOP | TBS_BOTH | TBS_FIXEDLENGTH,
             style | TBS_FIXEDLENGTH);
    // The thumb leaves room for the ticks in the control's described height.
    LRESULT thumb = Scaled(ThumbLength, dpi);
    if (::SendMessageW(w, TBM_GETTHUMBLENGTH, 0, 0) != thumb)
        ::SendMessageW(w, TBM_SETTHUMBLENGTH, WPARAM(thumb), 0);
    // The minimum is set without redrawing; setting the maximum with TRUE repaints once for both.
    if (::SendMessageW(w, TBM_GETRANGEMIN, 0, 0) != t.Min())
        ::SendMessageW(w, TBM_SETRANGEMIN, FALSE, t.Min());
    if (::SendMessageW(w, TBM_GETRANGEMAX, 0, 0) != t.Max())
        ::SendMessageW(w, TBM_SETRANGEMAX, TRUE, t.Max());
    // Setting the ticks repaints them: only a new frequency is set.
    const int frequency = std::max(1, t.Frequency());
    // The frequency last sent is remembered in the NativeControl instead of being read back; its 0
    // start makes the first apply always send one.
    if (n.TickFrequency != frequency) {
        ::SendMessageW(w, TBM_SETTICFREQ, WPARAM(frequency), 0);
        n.TickFrequency = frequency;
    }
    if (::SendMessageW(w, TBM_GETPAGESIZE, 0, 0) != t.PageSize())
        ::SendMessageW(w, TBM_SETPAGESIZE, 0, t.PageSize());
    if (::SendMessageW(w, TBM_GETLINESIZE, 0, 0) != t.LineSize())
        ::SendMessageW(w, TBM_SETLINESIZE, 0, t.LineSize());
    if (::SendMessageW(w, TBM_GETPOS, 0, 0) != t.Position())
        ::SendMessageW(w, TBM_SETPOS, TRUE, t.Position());
}

void ApplySpin(NativeControl& n, ui::TSpinEdit& s, RECT bounds, UINT dpi) {
    ::HWND edit = n.Window.get(), arrows = n.Arrows.get();
    // When the maximum does not exceed the minimum, as with 0 and 0, the arrows span the whole
    // int32 range.
    int32_t lo = INT32_MIN, hi = INT32_MAX;
    if (s.MaxValue() > s.MinValue()) {
        lo = s.MinValue();
        hi = s.MaxValue();
    }
    int32_t curLo = 0, curHi = 0;
    ::SendMessageW(arrows, UDM_GETRANGE32, WPARAM(&curLo), LPARAM(&curHi));
    if (curLo != lo || curHi != hi) ::SendMessageW(arrows, UDM_SETRANGE32, WPARAM(lo), LPARAM(hi));
    UDACCEL accel{0, UINT(std::max(1, s.Increment()))}, now{};
    // One acceleration step with no delay and the model's increment, at least 1. It is set again
    // when the count, the delay or the step differs.
    if (::SendMessageW(arrows, UDM_GETACCEL, 1, LPARAM(&now)) != 1 || now.nSec != 0 ||
        now.nInc != accel.nInc)
        ::SendMessageW(arrows, UDM_SETACCEL, 1, LPARAM(&accel));
    // A text the user is typing stays while it stands for the model's value ("05" for 5, or
    // 600 that the range holds at 480 until the edit is left).
    std::optional<int32_t> typed = ParseInt(TextOf(edit));
    // The text is rewritten when it does not parse, or when the model's CheckValue of it differs
    // from Value. For example, "abc" becomes the model's value.
    if (!typed || s.CheckValue(*typed) != s.Value()) {
        // The arrows write their position into the edit as well.
        ::SendMessageW(arrows, UDM_SETPOS32, 0, s.Value());
        SetText(edit, std::to_wstring(s.Value()));
    }
    bool readOnly = (::GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY) != 0;
    // The edit is read-only exactly when EditorEnabled is false.
    if (readOnly != !s.EditorEnabled()) ::SendMessageW(edit, EM_SETREADONLY, !s.EditorEnabled(), 0);
    // The arrows take the right end of the control's place.
    int arrowWidth = std::min<int>(::GetSystemMetricsForDpi(SM_CXVSCROLL, dpi),
                                   (bounds.right - bounds.left) / 2);
    RECT editRect = bounds, arrowRect = bounds;
    editRect.right -= arrowWidth;
    // The edit and the arrows share one edge, so together they fill bounds exactly.
    arrowRect.left = editRect.right;
    Place(edit, editRect);
    Place(arrows, arrowRect);
}

void ApplyEdit(NativeControl& n, ui::TEdit& e) {
    ::HWND w = n.Window.get();
    std::wstring text = Wide(e.Text());
    // Never cut a text that the program set.
    LRESULT limit =
        e.MaxLength() > 0 ? std::max<LRESULT>(e.MaxLength(), LRESULT(text.size())) : 32767;
    if (::SendMessageW(w, EM_GETLIMITTEXT, 0, 0) != limit)
        ::SendMessageW(w, EM_SETLIMITTEXT, WPARAM(limit), 0);
    SetText(w, text);
    bool readOnly = (::GetWindowLongPtrW(w, GWL_STYLE) & ES_READONLY) != 0;
    if (readOnly != e.ReadOnly()) ::SendMessageW(w, EM_SETREADONLY, e.ReadOnly(), 0);
}

// Only left-aligned labels can be held to one line; the right and centred static styles always
// wrap.
DWORD LabelStyle(ui::TAlignment a, bool wordWrap) {
    switch (a) {
        case ui::taRightJustify:
            return SS_RIGHT;
        case ui::taCenter:
            return SS_CENTER;
        default:
            return wordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP;
    }
}

UINT TextAlign(ui::TAlignment a) {
    switch (a) {
        case ui::taRightJustify:
            return DT_RIGHT;
        case ui::taCenter:
            return DT_CENTER;
        default:
            return DT_LEFT;
    }
}

PreviewBorder BorderOf(ui::TStaticBorderStyle b) {
    switch (b) {
        case ui::sbsSingle:
            return PreviewBorder::Single;
        case ui::sbsSunken:
            return PreviewBorder::Sunken;
        default:
            return PreviewBorder::None;
    }
}

}  // namespace

std::unique_ptr<NativeControl> CreateNativeControl(ui::TControl& c, ::HWND form, int id) {
    auto n = std::make_unique<NativeControl>();
    n->Control = &c;
    // The button class is the default, used by group boxes, push buttons, check boxes and picture
    // buttons.
    const wchar_t* cls = WC_BUTTONW;
    DWORD style = WS_CHILD, ex = 0;
    // The first dynamic_cast that matches decides the kind; a control of none of these types gets
    // no window, and the result is null.
    if (dynamic_cast<ui::TGroupBox*>(&c)) {
        n->Kind = ControlKind::Group;
        style |= BS_GROUPBOX;
    } else if (dynamic_cast<ui::TStaticText*>(&c)) {
        n->Kind = ControlKind::Preview;
        cls = PreviewClass();
    } else if (dynamic_cast<ui::TLabel*>(&c)) {
        n->Kind = ControlKind::Label;
        cls = WC_STATICW;
        style |= SS_LEFTNOWORDWRAP;
    } else if (dynamic_cast<ui::TButton*>(&c)) {
        n->Kind = ControlKind::Button;
        style |= BS_PUSHBUTTON;
    } else if (dynamic_cast<ui::TCheckBox*>(&c)) {
        n->Kind = ControlKind::CheckBox;
        style |= BS_AUTOCHECKBOX;
    } else if (dynamic_cast<ui::TEdit*>(&c)) {
        n->Kind = ControlKind::Edit;
        cls = WC_EDITW;
        style |= ES_AUTOHSCROLL;
        ex |= WS_EX_CLIENTEDGE;
    } else if (dynamic_cast<ui::TTrackBar*>(&c)) {
        n->Kind = ControlKind::TrackBar;
        cls = TRACKBAR_CLASSW;
        style |= TBS_AUTOTICKS;
    } else if (dynamic_cast<ui::TSpinEdit*>(&c)) {
        n->Kind = ControlKind::Spin;
        cls = WC_EDITW;
        style |= ES_AUTOHSCROLL;
        ex |= WS_EX_CLIENTEDGE;
    } else if (dynamic_cast<ui::TSpeedButton*>(&c)) {
        n->Kind = ControlKind::PictureButton;  // flat buttons never take the focus by Tab
        style |= BS_OWNERDRAW;
    } else {
        return nullptr;
    }
    HINSTANCE inst = ::GetModuleHandleW(nullptr);
    // Created with zero size and without WS_VISIBLE, so the window stays hidden until ApplyControl
    // places and shows it. The id travels as the menu handle and comes back in WM_COMMAND.
    n->Window.reset(::CreateWindowExW(ex, cls, L"", style, 0, 0, 0, 0, form,
                                      reinterpret_cast<HMENU>(INT_PTR(id)), inst, nullptr));
    if (!n->Window) return nullptr;
    if (n->Kind == ControlKind::Spin) {
        // The arrows get no command id; the spin box's notifications are read from the edit.
        n->Arrows.reset(::CreateWindowExW(
            0, UPDOWN_CLASSW, L"",
            WS_CHILD | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | UDS_HOTTRACK, 0, 0, 0, 0,
            form, nullptr, inst, nullptr));
        // Null, as when the edit's window fails.
        if (!n->Arrows) return nullptr;
        // What the edit reports while the buddy is attached counts as an echo, not a user's edit.
        Applying quiet(*n);
        ::SendMessageW(n->Arrows.get(), UDM_SETBUDDY, WPARAM(n->Window.get()), 0);
    }
    return n;
}

void ApplyControl(NativeControl& n, RECT bounds, bool visible, UINT dpi, FontCache& fonts) {
    Applying quiet(n);
    ui::TControl& c = *n.Control;
    ::HWND w = n.Window.get();
    // One font per model font and DPI, taken from the shared cache.
    HFONT font = fonts.Get(c.GetFont(), dpi);
    SetFont(w, font);
    // Group boxes keep their style, and every other windowed control takes WS_TABSTOP from
    // TabStop.
    if (auto* wc = dynamic_cast<ui::TWinControl*>(&c); wc && n.Kind != ControlKind::Group)
        SetStyle(w, WS_TABSTOP, wc->TabStop() ? WS_TABSTOP : 0);

    switch (n.Kind) {
        case ControlKind::Group:
            SetText(w, Wide(c.Caption()));
            break;
        case ControlKind::Label: {
            auto& l = static_cast<ui::TLabel&>(c);
            SetStyle(w, SS_TYPEMASK, LabelStyle(l.Alignment(), l.WordWrap()));
            std::wstring text = Wide(l.Caption());
            SetText(w, text);
            // A label that sizes itself grows with its text (the duration labels do).
            if (l.AutoSize() && !l.WordWrap()) {
                SIZE s = TextExtent(w, font, text);
                bounds.right = bounds.left + s.cx;
                bounds.bottom = bounds.top + s.cy;
            }
            break;
        }
        case ControlKind::Preview: {
            auto& st = static_cast<ui::TStaticText&>(c);
            PreviewLook look;
            look.Background = ColorRefOf(c.Color());
            look.TextColor = ColorRefOf(c.GetFont().Color());
            look.Font = font;
            look.Text = Wide(st.Caption());
            look.Align = TextAlign(st.Alignment());
            look.Border = BorderOf(st.BorderStyle());
            SetPreviewLook(w, look);
            // The preview measures its own look, so the extent reflects the text, font and border
            // just set.
            if (st.AutoSize()) {
                SIZE s = PreviewExtent(w);
                bounds.right = bounds.left + s.cx;
                bounds.bottom = bounds.top + s.cy;
            }
            break;
        }
        case ControlKind::Button: {
            auto& b = static_cast<ui::TButton&>(c);
            SetText(w, Wide(b.Caption()));
            // BM_SETSTYLE is sent only when the button type bits differ; TRUE redraws the button.
            DWORD type = b.Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
            if ((::GetWindowLongPtrW(w, GWL_STYLE) & BS_TYPEMASK) != type)
                ::SendMessageW(w, BM_SETSTYLE, type, TRUE);
            if (auto* bit = dynamic_cast<ui::TBitBtn*>(&b)) {
                HICON picture = PictureOf(n, *bit->Glyph(), bit->NumGlyphs(), dpi);
                // The image is set only when the handle differs, which PictureOf changes only for
                // new bytes or a new DPI.
                if (HICON(::SendMessageW(w, BM_GETIMAGE, IMAGE_ICON, 0)) != picture)
                    ::SendMessageW(w, BM_SETIMAGE, IMAGE_ICON, LPARAM(picture));
            }
            break;
        }
        case ControlKind::CheckBox: {
            auto& cb = static_cast<ui::TCheckBox&>(c);
            SetText(w, Wide(cb.Caption()));
            // BS_LEFTTEXT puts the caption left of the box when the model aligns it left.
            SetStyle(w, BS_LEFTTEXT, cb.Alignment() == ui::taLeftJustify ? BS_LEFTTEXT : 0);
            WPARAM check = cb.Checked() ? BST_CHECKED : BST_UNCHECKED;
            if (WPARAM(::SendMessageW(w, BM_GETCHECK, 0, 0)) != check)
                ::SendMessageW(w, BM_SETCHECK, check, 0);
            break;
        }
        case ControlKind::Edit:
            ApplyEdit(n, static_cast<ui::TEdit&>(c));
            break;
        case ControlKind::TrackBar:
            ApplyTrackBar(n, static_cast<ui::TTrackBar&>(c), dpi);
            break;
        case ControlKind::Spin:
            ApplySpin(n, static_cast<ui::TSpinEdit&>(c), bounds, dpi);
            // The arrows take the same enabled and visible state as the edit.
            SetState(n.Arrows.get(), c.Enabled(), visible);
            SetState(w, c.Enabled(), visible);
            return;  // placed with its arrows
        case ControlKind::PictureButton: {
            auto& sb = static_cast<ui::TSpeedButton&>(c);
            HICON before = n.Picture.get();
            std::wstring caption = Wide(sb.Caption());
            // An owner-drawn button repaints only on request, so a change is detected before
            // SetText updates the text. A changed caption, flatness or picture handle triggers the
            // repaint.
            bool redraw = TextOf(w) != caption || n.Flat != sb.Flat();
            SetText(w, caption);
            n.Flat = sb.Flat();
            if (PictureOf(n, *sb.Glyph(), sb.NumGlyphs(), dpi) != before) redraw = true;
            if (redraw) ::InvalidateRect(w, nullptr, FALSE);
            break;
        }
    }
    // The bounds may have been changed above by an auto-sizing label or preview.
    Place(w, bounds);
    SetState(w, c.Enabled(), visible);
}

bool ControlCommand(NativeControl& n, UINT code) {
    // Notifications caused by ApplyControl are dropped, so the model never receives its own state
    // back.
    if (n.Applying) return false;
    ui::TControl& c = *n.Control;
    ::HWND w = n.Window.get();
    switch (n.Kind) {
        case ControlKind::Button:
        case ControlKind::PictureButton:
            if (code != BN_CLICKED) return false;
            Guarded([&c] { c.Click(); });
            return true;
        case ControlKind::CheckBox: {
            if (code != BN_CLICKED) return false;
            // BS_AUTOCHECKBOX has already toggled the box, so the model is given the window's new
            // state.
            bool on = ::SendMessageW(w, BM_GETCHECK, 0, 0) == BST_CHECKED;
            Guarded([&c, on] { static_cast<ui::TCheckBox&>(c).SetChecked(on); });
            return true;
        }
        case ControlKind::Edit: {
            if (code != EN_CHANGE) return false;
            std::u16string text = Utf16(TextOf(w));
            Guarded([&c, &text] { static_cast<ui::TEdit&>(c).SetText(text); });
            return true;
        }
        case ControlKind::Spin: {
            auto& s = static_cast<ui::TSpinEdit&>(c);
            if (code == EN_CHANGE) {
                // Each change that parses goes to the model at once. Text that does not parse yet
                // stays in the edit without telling the model.
                std::optional<int32_t> v = ParseInt(TextOf(w));
                if (!v) return false;  // nothing yet, or a sign on its own
                Guarded([&s, v] { s.SetValue(*v); });
                return true;
            }
            if (code == EN_KILLFOCUS) {
                // Leaving the edit shows the value the model holds for what was typed.
                Applying quiet(n);
                // Applying marks the EN_CHANGE from this SetText as an echo. Typing 600 where the
                // model holds 480 shows 480 once the edit is left.
                SetText(w, std::to_wstring(s.Value()));
            }
            return false;
        }
        default:
            return false;
    }
}

bool ControlScrolled(NativeControl& n) {
    if (n.Applying || n.Kind != ControlKind::TrackBar) return false;
    auto& t = static_cast<ui::TTrackBar&>(*n.Control);
    // The position is read from the control and compared with the model. An unchanged position, as
    // from a notification for an earlier step, tells the model nothing.
    int32_t pos = int32_t(::SendMessageW(n.Window.get(), TBM_GETPOS, 0, 0));
    if (pos == t.Position()) return false;
    Guarded([&t, pos] { t.SetPosition(pos); });
    return true;
}

void DrawControl(NativeControl& n, const DRAWITEMSTRUCT& item) {
    // Only picture buttons are owner-drawn; the item of any other kind is left as it is.
    if (n.Kind != ControlKind::PictureButton) return;
    auto& sb = static_cast<ui::TSpeedButton&>(*n.Control);
    DrawPictureButton(item, n.Picture.get(), n.PictureSize, Wide(sb.Caption()), sb.Flat());
}

HBRUSH ControlColors(NativeControl& n, HDC dc, UINT msg) {
    ui::TControl& c = *n.Control;
    // The text colour is the model's own only when it differs from clWindowText.
    const bool ownText = c.GetFont().Color() != ui::clWindowText;
    bool ownBack = false;
    // A label has its own background when it is not transparent and its colour is not clBtnFace.
    // Check boxes and group boxes need only the colour; other kinds never have their own
    // background.
    if (n.Kind == ControlKind::Label)
        ownBack = !static_cast<ui::TLabel&>(c).Transparent() && c.Color() != ui::clBtnFace;
    else if (n.Kind == ControlKind::CheckBox || n.Kind == ControlKind::Group)
        ownBack = c.Color() != ui::clBtnFace;
    // Null leaves the control to the default colour handling.
    if (!ownText && !ownBack) return nullptr;
    // A disabled control keeps the system's greyed text.
    if (ownText && ::IsWindowEnabled(n.Window.get()))
        ::SetTextColor(dc, ColorRefOf(c.GetFont().Color()));
    if (ownBack) {
        COLORREF back = ColorRefOf(c.Color());
        // The brush is kept in the NativeControl and made again only when the colour changes, so
        // the returned handle stays valid after this call.
        if (!n.Background || n.BackgroundColor != back) {
            n.Background.reset(::CreateSolidBrush(back));
            n.BackgroundColor = back;
        }
        ::SetBkColor(dc, back);
        return n.Background.get();
    }
    // Edit messages get the window colour and every other message the button face, painted with
    // the system's shared brush.
    int sys = msg == WM_CTLCOLOREDIT ? COLOR_WINDOW : COLOR_BTNFACE;
    ::SetBkColor(dc, ::GetSysColor(sys));
    return ::GetSysColorBrush(sys);
}

}  // namespace platform::win32
