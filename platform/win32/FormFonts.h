#pragma once
// The model's fonts as GDI fonts for a window of a given DPI, each made once per session.
#include <map>
#include <string>

#include "platform/win32/WindowHandles.h"
#include "ui/Font.h"

namespace platform::win32 {

// The GDI description of `font` with its height scaled from 96 DPI to `dpi`.
LOGFONTW LogFontOf(const ui::TFont& font, UINT dpi);

class FontCache {
public:
    // The font stays valid while the cache lives; null when GDI refuses it.
    HFONT Get(const ui::TFont& font, UINT dpi);

private:
    std::map<std::string, UniqueFont> FFonts;  // by the bytes of their LOGFONTW
};

}  // namespace platform::win32
