#pragma once
// The tray face for a table of cases, painted by the core with a platform's text renderer and
// written as text. The Linux build's faces are kept in tests/win32/faces/linux_faces.txt
// (checked by the Linux tray tests, which also write it anew), and the Windows build lays its
// GDI faces beside them. Both use a font that both systems have, so that only the rasteriser
// differs.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tray/TextRender.h"
#include "ui/Font.h"

namespace facecases {

inline const char16_t* const FontName = u"DejaVu Sans";
constexpr int FontHeight = -9;

struct FaceCase {
    std::string Text;
    uint32_t Background, TextColor, BorderColor;  // 0x00BBGGRR
    bool Border;
    double Scale;  // device pixels per pixel: the face is round(16 x Scale) pixels a side
};

struct Face {
    FaceCase Case;
    std::vector<std::string> Rows;  // '.' background, '#' text, 'B' border, '?' anything else
};

// Every text the program shows in a period's colours, with and without the border, in the
// default work colours and in a dark pair; at 1.5 and 2 device pixels per pixel, two of them.
inline std::vector<FaceCase> Cases() {
    struct Colours {
        uint32_t bg, text, border;
    } pairs[] = {{0x80FF80, 0x000000, 0x0000FF}, {0x800000, 0x00FFFF, 0xFFFFFF}};
    std::vector<FaceCase> cases;
    for (const char* text : {"45", "5", "2h", "P", "0"})
        for (bool border : {true, false})
            for (Colours c : pairs) cases.push_back({text, c.bg, c.text, c.border, border, 1.0});
    for (double scale : {1.5, 2.0})
        for (const char* text : {"45", "2h"})
            cases.push_back({text, pairs[0].bg, pairs[0].text, pairs[0].border, true, scale});
    return cases;
}

inline int SizeOf(const FaceCase& c) { return int(std::lround(16 * c.Scale)); }

// Pixels (0x00BBGGRR, row by row) as the case's characters.
inline std::vector<std::string> Classify(const FaceCase& c, const std::vector<uint32_t>& pixels) {
    const int size = SizeOf(c);
    std::vector<std::string> rows;
    for (int y = 0; y < size; ++y) {
        std::string row;
        for (int x = 0; x < size; ++x) {
            uint32_t p = pixels[std::size_t(y * size + x)] & 0xFFFFFF;
            row += p == c.Background ? '.' : p == c.TextColor ? '#' : p == c.BorderColor ? 'B' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// The face as the core paints it for the tray: at 16x16 the text bitmap, above that the
// picture drawn at the screen's own pixel size.
inline std::vector<uint32_t> Paint(const FaceCase& c, platform::TextRasterizer& r) {
    ui::TFont font;
    font.SetName(FontName);
    font.SetHeight(FontHeight);
    font.SetColor(ui::TColor(c.TextColor));
    tray::TTextFace face;
    face.Text = std::u16string(c.Text.begin(), c.Text.end());
    face.Font = &font;
    face.Color = ui::TColor(c.Background);
    face.Border = c.Border;
    face.BorderColor = ui::TColor(c.BorderColor);
    if (c.Scale == 1.0) {
        tray::TTextBitmap bmp;
        tray::PaintTextBitmap(face, bmp, r);
        return {bmp.Pixels.begin(), bmp.Pixels.end()};
    }
    platform::IconImage img = tray::PaintScaledFaceImage(face, c.Scale, ui::clNone, nullptr, r);
    std::vector<uint32_t> out;
    for (uint32_t argb : img.Pixels)
        out.push_back(((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16));
    return out;
}

inline std::string Header(const FaceCase& c) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "face %s %06X %06X %06X %d %g", c.Text.c_str(), c.Background,
                  c.TextColor, c.BorderColor, c.Border ? 1 : 0, c.Scale);
    return buf;
}

inline std::string Write(const std::vector<Face>& faces) {
    std::string out =
        "# The tray face as the Linux build paints it, compared by the Windows build's face test\n"
        "# with its own. Checked by the Linux test FacesForWindows.FixtureIsWhatLinuxPaints;\n"
        "# written anew, after a change of the face's rules or of the Linux text renderer, with\n"
        "#   TOVRA_WRITE_FACES=1 build/bin/tray_linux_tests --gtest_filter='FacesForWindows.*'\n"
        "# face <text> <background> <text colour> <border colour> <border> <scale>, colours as\n"
        "# 0xBBGGRR; pixels '.' background, '#' text, 'B' border, '?' any other colour.\n";
    out += "font DejaVu Sans " + std::to_string(FontHeight) + "\n";
    for (const Face& f : faces) {
        out += Header(f.Case) + "\n";
        for (const std::string& row : f.Rows) out += row + "\n";
    }
    return out;
}

inline std::vector<Face> Read(const std::string& text) {
    std::vector<Face> faces;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("font ", 0) == 0) continue;
        if (line.rfind("face ", 0) == 0) {
            std::istringstream f(line.substr(5));
            FaceCase c{};
            int border = 0;
            f >> c.Text >> std::hex >> c.Background >> c.TextColor >> c.BorderColor >> std::dec >>
                border >> c.Scale;
            c.Border = border != 0;
            faces.push_back({c, {}});
        } else if (!faces.empty()) {
            faces.back().Rows.push_back(line);
        }
    }
    return faces;
}

}  // namespace facecases
