// Text into small pictures with GDI. Edges are not smoothed: at 16x16 pixels sharp digits read
// better than grey ones.
#include <vector>

#include "platform/win32/WindowServices.h"
#include "platform/win32/WideText.h"
#include "platform/win32/WindowHandles.h"

namespace platform::win32 {
namespace {

// 0x00BBGGRR (the core's and GDI's COLORREF) against a DIB's 0x00RRGGBB.
uint32_t SwapRedBlue(uint32_t c) {
    // The same swap serves both directions because it only exchanges the low and high bytes:
    // 0x00112233 becomes 0x00332211, and swapping again gives 0x00112233 back. The top byte is
    // dropped.
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Color is left out on purpose: it is set on the DC for each draw, so a change of colour alone
// keeps the cached font.
bool SameFont(const FontSpec& a, const FontSpec& b) {
    return a.Name == b.Name && a.Height == b.Height && a.Style == b.Style && a.Pitch == b.Pitch &&
           a.Charset == b.Charset;
}

// Measuring and drawing share one memory DC compatible with the screen and one cached font.
// TextOut measures through the same methods it then draws with, so the filled cell matches the
// reported size.
class GdiRasterizer final : public TextRasterizer {
public:
    GdiRasterizer() : FDc(::CreateCompatibleDC(nullptr)) {}

    int TextWidth(const FontSpec& font, const std::u16string& s) override {
        if (s.empty() || !FDc) return 0;
        Selection sel(FDc.get(), FontFor(font));
        SIZE sz{};
        ::GetTextExtentPoint32W(FDc.get(), Wide(s.c_str()), int(s.size()), &sz);
        return sz.cx;
    }

    int TextHeight(const FontSpec& font) override {
        if (!FDc) return 0;
        Selection sel(FDc.get(), FontFor(font));
        TEXTMETRICW tm{};
        ::GetTextMetricsW(FDc.get(), &tm);
        // Ascent plus descent, without the external leading, is the cell height that TextOut
        // fills.
        return tm.tmAscent + tm.tmDescent;
    }

    void TextOut(const FontSpec& font, RgbBitmap& target, int x, int y, const std::u16string& s,
                 uint32_t background) override {
        if (target.Width <= 0 || target.Height <= 0 || !target.Pixels || !FDc) return;
        // The size is measured before the DIB is selected, and only font metrics depend on it.
        int width = TextWidth(font, s), height = TextHeight(font);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = target.Width;
        bi.bmiHeader.biHeight = -target.Height;  // top row first
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        UniqueBitmap dib(::CreateDIBSection(FDc.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
        if (!dib || !bits) return;
        auto* px = static_cast<uint32_t*>(bits);
        // The code takes it that target.Pixels holds Width * Height values, row by row from the
        // top.
        const size_t count = size_t(target.Width) * size_t(target.Height);
        // The target is copied in first so that pixels outside the text cell come back with their
        // old colours.
        for (size_t i = 0; i < count; ++i) px[i] = SwapRedBlue(target.Pixels[i]);
        {
            // Inside this block, GdiFlush makes GDI finish drawing into the DIB before the pixels
            // are read back below.
            Selection selBitmap(FDc.get(), dib.get());
            Selection selFont(FDc.get(), FontFor(font));
            ::SetTextColor(FDc.get(), font.Color & 0xFFFFFF);
            ::SetBkColor(FDc.get(), background & 0xFFFFFF);
            ::SetBkMode(FDc.get(), OPAQUE);
            ::SetTextAlign(FDc.get(), TA_TOP | TA_LEFT | TA_NOUPDATECP);
            // The cell is filled whole, also where glyphs overhang less than its width.
            RECT cell{x, y, x + width, y + height};
            ::ExtTextOutW(FDc.get(), x, y, ETO_OPAQUE, &cell, Wide(s.c_str()), UINT(s.size()),
                          nullptr);
            ::GdiFlush();
        }
        // GDI may change the byte above the colour in 32-bit pixels, so it is cleared before
        // swapping back to 0x00BBGGRR.
        for (size_t i = 0; i < count; ++i) target.Pixels[i] = SwapRedBlue(px[i] & 0xFFFFFF);
    }

private:
    // One font at a time: a face redraw measures and draws with the same one several times.
    HFONT FontFor(const FontSpec& font) {
        if (FFont && SameFont(font, FSpec)) return FFont.get();
        LOGFONTW lf{};
        // A negative height asks GDI for that character height in pixels, without internal
        // leading. A height of 0 falls back to 11 pixels.
        lf.lfHeight = font.Height == 0 ? -11 : font.Height;
        // Style is a bit set: 1 bold, 2 italic, 4 underline, 8 strike-out. For example, 5 is bold
        // and underlined.
        lf.lfWeight = (font.Style & 1) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = (font.Style & 2) ? TRUE : FALSE;
        lf.lfUnderline = (font.Style & 4) ? TRUE : FALSE;
        lf.lfStrikeOut = (font.Style & 8) ? TRUE : FALSE;
        lf.lfCharSet = font.Charset;
        lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
        lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
        lf.lfQuality = NONANTIALIASED_QUALITY;
        // The font record's pitch: default, variable, fixed.
        lf.lfPitchAndFamily = font.Pitch == 1 ? VARIABLE_PITCH
                              : font.Pitch == 2 ? FIXED_PITCH
                                                : DEFAULT_PITCH;
        // The name is cut to 31 characters so that the zero-filled array keeps its terminating
        // null.
        std::wstring name = Wide(font.Name).substr(0, LF_FACESIZE - 1);
        name.copy(lf.lfFaceName, name.size());
        // If creation fails, FFont is null, so the check at the top tries again on the next call
        // rather than matching FSpec; this call falls back to the stock GUI font.
        FFont.reset(::CreateFontIndirectW(&lf));
        FSpec = font;
        return FFont ? FFont.get() : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    }

    UniqueDc FDc;
    UniqueFont FFont;
    FontSpec FSpec;
};

}  // namespace

std::unique_ptr<TextRasterizer> makeRasterizer() { return std::make_unique<GdiRasterizer>(); }

}  // namespace platform::win32
