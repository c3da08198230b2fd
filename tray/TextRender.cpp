/*
 * Paints a text face into a square pixel buffer pre-filled with a key colour, drawing glyphs
 * through the passed TextRasterizer and optionally framing it with a border. PaintTextBitmap does
 * this at 16x16 and PaintScaledFaceImage at a scaled size. Both fall back to a default TFont when
 * the face has none and choose the key with KeyColorOf. The buffer then becomes an opaque ARGB
 * icon, either with the mask colour made transparent or blended over a background picture, where
 * key-coloured pixels become transparent.
 */
#include "tray/TextRender.h"

#include <algorithm>
#include <cmath>

#include "ui/ImgList.h"

namespace tray {

// Example: "a\rb\r" gives "a", "b" and "", and an empty text gives one empty line.
std::vector<std::u16string> SplitLines(const std::u16string& Text) {
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t cr = Text.find(u'\r', start);
        if (cr == std::u16string::npos) {
            lines.push_back(Text.substr(start));
            return lines;
        }
        lines.push_back(Text.substr(start, cr - start));
        start = cr + 1;
    }
}

platform::FontSpec FontSpecOf(const ui::TFont& font) {
    platform::FontSpec s;
    s.Name = font.Name();
    s.Height = font.Height();
    s.Style = font.Style();
    s.Pitch = int(font.Pitch());
    s.Color = ui::ColorToRGB(font.Color()) & 0xFFFFFF;
    s.Charset = font.Charset();
    return s;
}

ui::TColor KeyColorOf(ui::TColor Color, const ui::TFont& Font) {
    if (Color == ui::clNone || Color == Font.Color())
        return ui::TColor((ui::ColorToRGB(Font.Color()) ^ 0x00FFFFFF) & 0x00FFFFFF);
    return Color;
}

namespace {

// lround rounds halves away from zero, so 1.5 becomes 2.
int Scaled(int32_t v, double scale) { return int(std::lround(double(v) * scale)); }

// Paints `face` on a square of `size` pixels (16 at one device pixel per pixel) filled with
// `keyRgb`; lengths of the face (font height, offsets, line distance, border) times `scale`.
void PaintFace(const TTextFace& face, const ui::TFont& fontRef, uint32_t keyRgb, int size,
               double scale, uint32_t* pixels, platform::TextRasterizer& rasterizer) {
    // Every pixel the rasterizer leaves untouched stays the key colour, which the masking and
    // merging rely on.
    std::fill_n(pixels, std::size_t(size) * std::size_t(size), keyRgb);
    platform::FontSpec font = FontSpecOf(fontRef);
    // Only the height is scaled here; at scale 1.0 the font stays exactly as given.
    if (scale != 1.0) font.Height = Scaled(font.Height, scale);
    platform::RgbBitmap target{size, size, pixels};
    // 15, not 16: the face sits half a pixel up and left of the true centre. Integer division
    // truncates toward zero, so a 16-pixel text starts at 0 and a 17-pixel one at -1.
    const int centre = size - 1;
    const int offsetX = Scaled(face.OffsetX, scale), offsetY = Scaled(face.OffsetY, scale);
    if (face.Text.empty()) {
        // The key colour alone. Measuring would load the font, and the first time the whole
        // font database, before the icon is even shown: the window's stored properties redraw
        // the still empty face several times at start.
    } else if (face.Text.find(u'\r') == std::u16string::npos) {
        // Example: text 9 wide and 13 high in a 16 square gives x = (15 - 9) / 2 = 3 and y = (15 -
        // 13) / 2 = 1, before offsets.
        int x = (centre - rasterizer.TextWidth(font, face.Text)) / 2 + offsetX;
        int y = (centre - rasterizer.TextHeight(font)) / 2 + offsetY;
        rasterizer.TextOut(font, target, x, y, face.Text, keyRgb);
    } else {
        std::vector<std::u16string> lines = SplitLines(face.Text);
        int h = rasterizer.TextHeight(font) + Scaled(face.LineDistance, scale);
        // The block of lines is centred as a whole. Example: two lines of height 7 with distance 0
        // give h = 7 and top = (15 - 14) / 2 = 0.
        int top = (centre - int(lines.size()) * h) / 2 + offsetY;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            int x = (centre - rasterizer.TextWidth(font, lines[i])) / 2 + offsetX;
            rasterizer.TextOut(font, target, x, top + int(i) * h, lines[i], keyRgb);
        }
    }
    if (face.Border) {
        uint32_t c = ui::ColorToRGB(face.BorderColor) & 0xFFFFFF;
        // The border is never thinner than one pixel; at scale 1.5 it is 2.
        const int width = std::max(1, Scaled(1, scale));
        // It is painted after the text, so it overwrites glyph pixels along the edges.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (x < width || y < width || x >= size - width || y >= size - width)
                    pixels[std::size_t(y * size + x)] = c;
    }
}

}  // namespace

ui::TColor PaintTextBitmap(const TTextFace& face, TTextBitmap& out,
                           platform::TextRasterizer& rasterizer) {
    ui::TFont fallback;
    const ui::TFont& fontRef = face.Font ? *face.Font : fallback;
    ui::TColor key = KeyColorOf(face.Color, fontRef);
    PaintFace(face, fontRef, ui::ColorToRGB(key) & 0xFFFFFF, TTextBitmap::Size, 1.0,
              out.Pixels.data(), rasterizer);
    return key;
}

namespace {
// Example: 0x00332211 becomes 0xFF112233, fully opaque.
uint32_t ToArgb(uint32_t bgr) {
    return 0xFF000000u | ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}
}  // namespace

namespace {
platform::IconImage ToIconImage(const uint32_t* pixels, int size, ui::TColor MaskColor) {
    platform::IconImage img;
    img.Width = img.Height = size;
    img.Pixels.resize(std::size_t(size) * std::size_t(size));
    bool masked = MaskColor != ui::clNone;
    uint32_t mask = masked ? ui::ColorToRGB(MaskColor) & 0xFFFFFF : 0;
    for (std::size_t i = 0; i < img.Pixels.size(); ++i) {
        uint32_t bgr = pixels[i] & 0xFFFFFF;
        // Masked pixels become fully transparent zero rather than keeping their colour.
        img.Pixels[i] = masked && bgr == mask ? 0u : ToArgb(bgr);
    }
    return img;
}

// Text pixels over the background picture scaled to `size`; see MergeWithBackgroundImage.
platform::IconImage Merge(const uint32_t* text, int size, ui::TColor key,
                          const platform::IconImage& background) {
    uint32_t m = ui::ColorToRGB(key) & 0xFFFFFF;
    const std::size_t n = std::size_t(size) * std::size_t(size);
    std::vector<uint32_t> merged(n, m);
    platform::IconImage bg = ui::ScaleImage(background, size, size);
    if (!bg.Pixels.empty())
        for (std::size_t i = 0; i < n; ++i) {
            uint32_t argb = bg.Pixels[i];
            uint32_t a = argb >> 24;
            if (a == 0) continue;  // transparent: the key shows
            uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
            uint32_t kr = m & 0xFF, kg = (m >> 8) & 0xFF, kb = (m >> 16) & 0xFF;
            // Alpha-blends the background over the key. Example: a = 128, r = 200 over kr = 0
            // gives 100.
            r = (r * a + kr * (255 - a)) / 255;
            g = (g * a + kg * (255 - a)) / 255;
            b = (b * a + kb * (255 - a)) / 255;
            merged[i] = r | (g << 8) | (b << 16);
        }
    for (std::size_t i = 0; i < n; ++i)
        if ((text[i] & 0xFFFFFF) != m) merged[i] = text[i] & 0xFFFFFF;
    // Passing the key as the mask makes every remaining key pixel transparent.
    return ToIconImage(merged.data(), size, key);
}
}  // namespace

platform::IconImage BitmapToIconImage(const TTextBitmap& bitmap, ui::TColor MaskColor) {
    return ToIconImage(bitmap.Pixels.data(), TTextBitmap::Size, MaskColor);
}

platform::IconImage MergeWithBackgroundImage(const TTextBitmap& text, ui::TColor key,
                                             const platform::IconImage& background) {
    return Merge(text.Pixels.data(), TTextBitmap::Size, key, background);
}

platform::IconImage PaintScaledFaceImage(const TTextFace& face, double scale, ui::TColor mask,
                                         const platform::IconImage* background,
                                         platform::TextRasterizer& rasterizer) {
    ui::TFont fallback;
    const ui::TFont& fontRef = face.Font ? *face.Font : fallback;
    ui::TColor key = KeyColorOf(face.Color, fontRef);
    // The side is never below 16. Example: scale 1.25 gives 20.
    const int size = std::max(TTextBitmap::Size, Scaled(TTextBitmap::Size, scale));
    std::vector<uint32_t> pixels(std::size_t(size) * std::size_t(size));
    PaintFace(face, fontRef, ui::ColorToRGB(key) & 0xFFFFFF, size, scale, pixels.data(),
              rasterizer);
    // A background is used only with positive dimensions, and `mask` is then ignored in favour of
    // the key.
    if (background && background->Width > 0 && background->Height > 0)
        return Merge(pixels.data(), size, key, *background);
    return ToIconImage(pixels.data(), size, mask);
}

}  // namespace tray
