// The tray face drawn with GDI: the text renderer's metric contract, the face's layout rules
// (the same rules the Linux face follows; glyph shapes are the font's own) and the icon made
// from the picture.
#include <gtest/gtest.h>

#include "platform/fake/FakePlatform.h"
#include "platform/win32/IconPictures.h"
#include "platform/win32/WindowServices.h"
#include "tray/TextRender.h"
#include "ui/Font.h"

namespace {

using tray::TTextBitmap;

constexpr uint32_t White = 0xFFFFFF, Black = 0, Red = 0x0000FF, Blue = 0xFF0000;

struct FaceTest : ::testing::Test {
    platform::fake::FakePlatform fake;  // system colours for the face's resolution
    std::unique_ptr<platform::TextRasterizer> gdi = platform::win32::makeRasterizer();
    ui::TFont font;
    FaceTest() {
        font.SetName(u"Tahoma");
        font.SetHeight(-11);
        font.SetColor(ui::clBlack);
    }
    platform::FontSpec fontSpec() { return tray::FontSpecOf(font); }
};

TEST_F(FaceTest, MeasuresByTheRenderersContract) {
    EXPECT_EQ(gdi->TextWidth(fontSpec(), u""), 0);
    int h = gdi->TextHeight(fontSpec());
    EXPECT_GE(h, 11);  // -11: the character height without the internal leading
    EXPECT_LE(h, 16);
    EXPECT_GT(gdi->TextWidth(fontSpec(), u"45"), gdi->TextWidth(fontSpec(), u"4"));
    // Bigger type, bigger cell; a positive height is the cell itself.
    font.SetHeight(-20);
    EXPECT_GT(gdi->TextHeight(fontSpec()), h);
    font.SetHeight(14);
    EXPECT_EQ(gdi->TextHeight(fontSpec()), 14);
}

// Text drawn at (x, y) fills exactly its cell with the background, puts glyph pixels in the
// font colour only inside it, and leaves every other pixel alone, also when the cell is
// partly outside the picture.
TEST_F(FaceTest, DrawsGlyphsInsideAnOpaqueCellAndClips) {
    struct Case {
        int x, y;
    } cases[] = {{2, 2}, {-3, 1}, {6, -4}, {10, 10}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        uint32_t pixels[256];
        std::fill(std::begin(pixels), std::end(pixels), Red);
        platform::RgbBitmap target{16, 16, pixels};
        auto s = fontSpec();
        s.Color = Blue;
        int w = gdi->TextWidth(s, u"45"), h = gdi->TextHeight(s);
        gdi->TextOut(s, target, c.x, c.y, u"45", White);
        int glyphs = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                uint32_t p = pixels[y * 16 + x];
                bool inCell = x >= c.x && x < c.x + w && y >= c.y && y < c.y + h;
                if (!inCell) {
                    EXPECT_EQ(p, Red) << x << "," << y;
                    continue;
                }
                EXPECT_TRUE(p == White || p == Blue) << x << "," << y << ": " << std::hex << p;
                glyphs += p == Blue;
            }
        if (c.x >= 0 && c.y >= 0 && c.x + w <= 16 && c.y + h <= 16) {
            EXPECT_GT(glyphs, 10);
        }
    }
}

// "45" on white with a red frame: the cell centred on 15, not 16; the frame over everything.
TEST_F(FaceTest, FaceIsLaidOutByTheTrayRules) {
    tray::TTextFace face;
    face.Text = u"45";
    face.Font = &font;
    face.Color = ui::clWhite;
    TTextBitmap bmp;
    tray::PaintTextBitmap(face, bmp, *gdi);
    int w = gdi->TextWidth(fontSpec(), u"45"), h = gdi->TextHeight(fontSpec());
    int x0 = (15 - w) / 2, y0 = (15 - h) / 2;
    int left = 16, right = -1, top = 16, bottom = -1;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint32_t p = bmp.At(x, y);
            ASSERT_TRUE(p == White || p == Black) << x << "," << y;
            if (p == Black) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    ASSERT_LE(left, right) << "no glyph drawn";
    EXPECT_GE(left, x0);
    EXPECT_LT(right, x0 + w);
    EXPECT_GE(top, y0);
    EXPECT_LT(bottom, y0 + h);

    face.Border = true;
    face.BorderColor = ui::TColor(Red);
    tray::PaintTextBitmap(face, bmp, *gdi);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(bmp.At(i, 0), Red);
        EXPECT_EQ(bmp.At(i, 15), Red);
        EXPECT_EQ(bmp.At(0, i), Red);
        EXPECT_EQ(bmp.At(15, i), Red);
    }
}

// The key colour becomes the icon's transparency; other pixels keep their colour exactly, and a
// larger icon repeats each pixel in a block instead of blurring it.
TEST_F(FaceTest, IconKeepsColoursAndTransparencyAtEverySize) {
    platform::IconImage img{16, 16, std::vector<uint32_t>(256, 0)};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if ((x + y) % 3) img.Pixels[y * 16 + x] = 0xFF000000u | uint32_t(x * 16 << 8 | y * 16);
    for (int size : {16, 32}) {
        SCOPED_TRACE(size);
        auto icon = platform::win32::MakeIcon(img, size);
        ASSERT_TRUE(icon);
        platform::IconImage back = platform::win32::ReadIcon(icon.get());
        ASSERT_EQ(back.Width, size);
        ASSERT_EQ(back.Height, size);
        int scale = size / 16;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                ASSERT_EQ(back.Pixels[y * size + x], img.Pixels[(y / scale) * 16 + x / scale])
                    << x << "," << y;
    }
    EXPECT_FALSE(platform::win32::MakeIcon(platform::IconImage{}, 16));
}

}  // namespace
