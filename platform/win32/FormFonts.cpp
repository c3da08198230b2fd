/*
 * Turns a model font into a GDI font description for a given DPI and keeps one GDI font per
 * distinct description. Get builds the LOGFONTW, uses its raw bytes as the map key so model fonts
 * that describe the same GDI font share one HFONT, and creates a font only on the first request
 * for that key.
 */
#include "platform/win32/FormFonts.h"

#include <algorithm>

#include "platform/win32/DpiScale.h"
#include "platform/win32/WideText.h"

namespace platform::win32 {

LOGFONTW LogFontOf(const ui::TFont& font, UINT dpi) {
    LOGFONTW lf{};
    lf.lfHeight = Scaled(font.Height(), dpi);
    lf.lfWeight = (font.Style() & ui::fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (font.Style() & ui::fsItalic) ? TRUE : FALSE;
    lf.lfUnderline = (font.Style() & ui::fsUnderline) ? TRUE : FALSE;
    lf.lfStrikeOut = (font.Style() & ui::fsStrikeOut) ? TRUE : FALSE;
    lf.lfCharSet = font.Charset();
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = font.Pitch() == ui::fpFixed      ? FIXED_PITCH
                          : font.Pitch() == ui::fpVariable ? VARIABLE_PITCH
                                                           : DEFAULT_PITCH;
    std::wstring name = Wide(font.Name());
    // Cut to LF_FACESIZE - 1 characters so the zero-filled lfFaceName keeps its terminator.
    name.resize(std::min<size_t>(name.size(), LF_FACESIZE - 1));
    name.copy(lf.lfFaceName, name.size());
    return lf;
}

HFONT FontCache::Get(const ui::TFont& font, UINT dpi) {
    LOGFONTW lf = LogFontOf(font, dpi);
    // Keying on raw bytes works because lf{} zeroed the whole struct, unused face-name characters
    // included.
    std::string key(reinterpret_cast<const char*>(&lf), sizeof lf);
    auto it = FFonts.find(key);
    // A null HFONT is stored too, so a refused font is not requested again.
    if (it == FFonts.end()) it = FFonts.emplace(key, UniqueFont(::CreateFontIndirectW(&lf))).first;
    return it->second.get();
}

}  // namespace platform::win32
