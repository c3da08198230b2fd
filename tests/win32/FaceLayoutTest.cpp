// The GDI face beside the Linux build's (tests/win32/faces/linux_faces.txt) for the same text,
// colours, border and font: glyph shapes are each rasteriser's own, the layout rules are one.
// So the frame covers the same pixels, no colour but the three of the face occurs (no smoothed
// edges), and the text stands in the same place within a pixel with as many characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "platform/fake/FakePlatform.h"
#include "platform/win32/IconPictures.h"
#include "platform/win32/WindowServices.h"
#include "tests/tray/FaceCases.h"
#include "tray/TextTrayIcon.h"

namespace {

using facecases::Face;
using facecases::FaceCase;
using Rows = std::vector<std::string>;

const std::string LinuxFaces =
#include "LinuxFaces.inc"
    ;

struct Ink {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1, glyphs = 0;
};

Ink InkOf(const Rows& rows) {
    Ink ink;
    const int size = int(rows.size());
    bool inside = false;
    for (int x = 0; x < size; ++x) {
        bool column = false;
        for (int y = 0; y < size; ++y) {
            if (rows[y][x] != '#') continue;
            column = true;
            ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
        }
        ink.glyphs += column && !inside;  // one run of columns per character
        inside = column;
    }
    return ink;
}

std::string SideBySide(const Rows& a, const Rows& b) {
    std::string out = "\nLinux | GDI\n";
    for (size_t y = 0; y < std::max(a.size(), b.size()); ++y)
        out += (y < a.size() ? a[y] : "") + " | " + (y < b.size() ? b[y] : "") + "\n";
    return out;
}

void ExpectSameLayout(const Face& ref, const Rows& gdi) {
    SCOPED_TRACE(facecases::Header(ref.Case) + SideBySide(ref.Rows, gdi));
    const size_t size = size_t(facecases::SizeOf(ref.Case));
    ASSERT_EQ(ref.Rows.size(), size);
    ASSERT_EQ(gdi.size(), size);
    for (size_t y = 0; y < size; ++y) {
        ASSERT_EQ(gdi[y].size(), size);
        EXPECT_EQ(gdi[y].find('?'), std::string::npos) << "a colour not of the face, row " << y;
        for (size_t x = 0; x < size; ++x)
            EXPECT_EQ(gdi[y][x] == 'B', ref.Rows[y][x] == 'B') << "frame differs at " << x
                                                                << "," << y;
    }
    Ink l = InkOf(ref.Rows), g = InkOf(gdi);
    ASSERT_GE(g.right, 0) << "no text drawn";
    EXPECT_EQ(g.glyphs, l.glyphs);
    // Centres within one pixel of the picture (a device pixel per pixel of scale).
    const int slack = int(2 * ref.Case.Scale);
    EXPECT_LE(std::abs((g.left + g.right) - (l.left + l.right)), slack);
    EXPECT_LE(std::abs((g.top + g.bottom) - (l.top + l.bottom)), slack);
}

std::vector<uint32_t> Bgr(const platform::IconImage& img) {
    std::vector<uint32_t> out;
    for (uint32_t argb : img.Pixels)
        out.push_back(((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16));
    return out;
}

// The tray's services of Windows under the core: GDI's text and the shell's icon size.
struct GdiTray : platform::fake::FakePlatform {
    std::unique_ptr<platform::TextRasterizer> gdi = platform::win32::makeRasterizer();
    std::unique_ptr<platform::NotifyArea> area;
    explicit GdiTray(int iconSize) : area(platform::win32::makeNotifyArea(iconSize)) {}
    platform::NotifyArea& notifyArea() override { return *area; }
    platform::TextRasterizer& rasterizer() override { return *gdi; }
};

bool GdiHas(const wchar_t* family) {
    platform::win32::UniqueDc dc(::CreateCompatibleDC(nullptr));
    LOGFONTW lf{};
    lf.lfCharSet = platform::win32::sdk::DEFAULT_CHARSET_;
    std::wcscpy(lf.lfFaceName, family);
    bool found = false;
    ::EnumFontFamiliesExW(
        dc.get(), &lf,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM lp) -> int {
            *reinterpret_cast<bool*>(lp) = true;
            return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

struct FaceBesideLinux : ::testing::Test {
    std::vector<Face> faces = facecases::Read(LinuxFaces);
    void SetUp() override {
        // A stand-in font would compare nothing: Wine takes it from the system's fonts.
        ASSERT_TRUE(GdiHas(L"DejaVu Sans"));
        ASSERT_EQ(faces.size(), facecases::Cases().size()) << "the fixture is not the table";
    }
};

TEST_F(FaceBesideLinux, SixteenPixelFacesAreLaidOutAlike) {
    GdiTray tray(16);
    int compared = 0;
    for (const Face& f : faces) {
        if (f.Case.Scale != 1.0) continue;
        ExpectSameLayout(f, facecases::Classify(f.Case, facecases::Paint(f.Case, *tray.gdi)));
        ++compared;
    }
    EXPECT_EQ(compared, 20);
}

// At 144 and 192 DPI the shell's small icons are 24 and 32 pixels: the tray icon paints the face
// at that size, with the frame and the offsets scaled, and the icon handed to the shell keeps
// every pixel, as the Linux face at 1.5 and 2 device pixels per pixel.
TEST_F(FaceBesideLinux, HighDpiIconsAreDrawnAtTheShellsIconSize) {
    for (int dpi : {144, 192}) {
        const int size = ::GetSystemMetricsForDpi(SM_CXSMICON, dpi);
        SCOPED_TRACE(testing::Message() << dpi << " DPI, " << size << " pixels");
        ASSERT_EQ(size, dpi / 6);
        GdiTray tray(size);
        EXPECT_DOUBLE_EQ(tray.area->IconScale(), size / 16.0);
        int compared = 0;
        for (const Face& f : faces) {
            if (facecases::SizeOf(f.Case) != size) continue;
            ui::TComponent owner(nullptr);
            auto* icon = new tray::TTextTrayIcon(&owner);
            icon->Font()->SetName(facecases::FontName);
            icon->Font()->SetHeight(facecases::FontHeight);
            icon->Font()->SetColor(ui::TColor(f.Case.TextColor));
            icon->SetColor(ui::TColor(f.Case.Background));
            icon->SetBorderColor(ui::TColor(f.Case.BorderColor));
            icon->SetBorder(f.Case.Border);
            icon->SetText(std::u16string(f.Case.Text.begin(), f.Case.Text.end()));
            auto handle = platform::win32::MakeIcon(icon->Icon()->Image(), size);
            ASSERT_TRUE(handle);
            platform::IconImage shown = platform::win32::ReadIcon(handle.get());
            ASSERT_EQ(shown.Width, size);
            ExpectSameLayout(f, facecases::Classify(f.Case, Bgr(shown)));
            ++compared;
        }
        EXPECT_EQ(compared, 2);
    }
}

}  // namespace
