/*
 * Tests for the font: how its point size follows its pixel height at the screen's pixels per inch,
 * how out-of-range heights and sizes are held within what can be drawn, and when its change notice
 * fires. Each test makes its own fake platform first, so fonts read that platform's screen
 * resolution.
 */
#include <gtest/gtest.h>

#include "platform/fake/FakePlatform.h"
#include "ui/Font.h"

namespace {

TEST(FontTest, SizeFollowsHeightRoundingHalvesAwayFromZero) {
    platform::fake::FakePlatform fp;
    struct Case {
        int ppi, height, size;
    } cases[] = {{96, -9, 7},  {96, -11, 8}, {96, -12, 9}, {96, -16, 12}, {96, 0, 0},
                 {96, 9, -7},  {120, -9, 5}, {144, -9, 5}, {96, -2, 2},   {96, 2, -2}};
    for (const auto& c : cases) {
        fp.screenFake.ppi = c.ppi;
        ui::TFont f;
        f.SetHeight(c.height);
        EXPECT_EQ(f.Size(), c.size) << "ppi " << c.ppi << " height " << c.height;
    }
    fp.screenFake.ppi = 96;
    ui::TFont f;
    // Going back, a height of minus size times ppi over 72: 7 points is -9.33, so -9; 8 points is
    // -10.67, so -11.
    f.SetSize(7);
    EXPECT_EQ(f.Height(), -9);
    f.SetSize(8);
    EXPECT_EQ(f.Height(), -11);
}

// A damaged settings file or form can carry any 32-bit height or size; what reaches the
// rasteriser stays drawable, on the side the value asked for.
TEST(FontTest, HeightsAndSizesAreHeldToWhatCanBeDrawn) {
    platform::fake::FakePlatform fp;
    const int32_t maxInt = 2147483647, minInt = -maxInt - 1;
    struct Case {
        const char* what;
        bool bySize;
        int32_t value, height;
    } cases[] = {
        {"largest height", false, maxInt, ui::MaxFontHeight},
        {"smallest height", false, minInt, -ui::MaxFontHeight},
        {"height at the limit", false, -ui::MaxFontHeight, -ui::MaxFontHeight},
        {"largest size", true, maxInt, -ui::MaxFontHeight},
        {"smallest size", true, minInt, ui::MaxFontHeight},
        {"size at the limit", true, 3072, -ui::MaxFontHeight},
        {"ordinary size", true, 72, -96},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::TFont f;
        if (c.bySize)
            f.SetSize(c.value);
        else
            f.SetHeight(c.value);
        EXPECT_EQ(f.Height(), c.height);
        // Size is read back from the clamped height, not from the value that was asked for.
        EXPECT_EQ(f.Size(), -ui::MulDiv(c.height, 72, 96));
    }
}

TEST(FontTest, ChangeNotificationFiresPerChangeAndOnceAfterSuspension) {
    platform::fake::FakePlatform fp;
    ui::TFont f;
    int n = 0;
    f.OnChange = [&](ui::TObject* s) {
        EXPECT_EQ(s, &f);
        ++n;
    };
    f.SetName(u"Small Fonts");
    f.SetName(u"Small Fonts");  // unchanged: no notice
    f.SetColor(ui::clRed);
    EXPECT_EQ(n, 2);
    // Between BeginUpdate and EndUpdate the changes are gathered, and EndUpdate sends a single
    // notice for all of them.
    f.BeginUpdate();
    f.SetHeight(-20);
    f.SetStyle(ui::fsBold | ui::fsItalic);
    EXPECT_EQ(n, 2);
    f.EndUpdate();
    EXPECT_EQ(n, 3);
    ui::TFont g;
    g.Assign(f);
    EXPECT_TRUE(g == f);
}

}  // namespace
