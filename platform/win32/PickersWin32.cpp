// The system's own colour, font and file pickers.
#include <vector>

#include "platform/win32/GdiColors.h"
#include "platform/win32/WideText.h"
#include "platform/win32/WindowServices.h"
#include "ui/Font.h"

#include <commdlg.h>  // after <windows.h>, which it needs

namespace platform::win32 {
namespace {

class Win32Pickers final : public Pickers {
public:
    // Cancel or failure gives nullopt; otherwise the picked COLORREF is returned as is.
    std::optional<int32_t> PickColor(int32_t initial) override {
        CHOOSECOLORW cc{};
        cc.lStructSize = sizeof cc;
        cc.hwndOwner = Owner();
        cc.rgbResult = ColorRefOf(initial);
        // FCustomColors lives in this object, so the user's custom colours carry over between
        // calls.
        cc.lpCustColors = FCustomColors;
        cc.Flags = CC_RGBINIT | CC_FULLOPEN;
        if (!::ChooseColorW(&cc)) return std::nullopt;
        return int32_t(cc.rgbResult);
    }

    bool PickFont(ui::TFont& font) override {
        LOGFONTW lf{};
        // The model's heights are pixels at 96 DPI; the picker works in the screen's pixels.
        const int dpi = int(::GetDpiForSystem());
        lf.lfHeight = ::MulDiv(font.Height(), dpi, 96);
        lf.lfWeight = (font.Style() & ui::fsBold) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = (font.Style() & ui::fsItalic) ? TRUE : FALSE;
        lf.lfUnderline = (font.Style() & ui::fsUnderline) ? TRUE : FALSE;
        lf.lfStrikeOut = (font.Style() & ui::fsStrikeOut) ? TRUE : FALSE;
        lf.lfCharSet = font.Charset();
        // The name is cut to LF_FACESIZE-1 characters, so the zero-filled lfFaceName keeps its
        // terminating NUL.
        std::wstring name = Wide(font.Name()).substr(0, LF_FACESIZE - 1);
        name.copy(lf.lfFaceName, name.size());
        CHOOSEFONTW cf{};
        cf.lStructSize = sizeof cf;
        cf.hwndOwner = Owner();
        cf.lpLogFont = &lf;
        // The text colour is picked with the face: the font record carries both.
        cf.Flags = CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_SCREENFONTS;
        cf.rgbColors = ColorRefOf(font.Color());
        if (!::ChooseFontW(&cf)) return false;
        font.SetName(Utf16(std::wstring(lf.lfFaceName)));
        font.SetHeight(::MulDiv(lf.lfHeight, 96, dpi));
        ui::TFontStyles style = 0;
        // Only weights of FW_BOLD or more count as bold, so a semibold 600 comes back as normal.
        if (lf.lfWeight >= FW_BOLD) style |= ui::fsBold;
        if (lf.lfItalic) style |= ui::fsItalic;
        if (lf.lfUnderline) style |= ui::fsUnderline;
        if (lf.lfStrikeOut) style |= ui::fsStrikeOut;
        font.SetStyle(style);
        font.SetCharset(lf.lfCharSet);
        font.SetColor(ui::TColor(cf.rgbColors));
        return true;
    }

    std::optional<std::u16string> PickOpenFile(const std::u16string& filter,
                                              const std::u16string& initialPath) override {
        // "Name|*.a|Name|*.b" becomes the NUL-separated, doubly ended list Windows reads.
        std::wstring filters = Wide(filter);
        for (auto& ch : filters)
            if (ch == L'|') ch = L'\0';
        // For example, "Text|*.txt" becomes "Text\0*.txt\0\0", ending the list with an empty
        // entry.
        filters.push_back(L'\0');
        filters.push_back(L'\0');
        std::vector<wchar_t> file(32768, L'\0');
        std::wstring initial = Wide(initialPath);
        for (auto& ch : initial)
            if (ch == L'/') ch = L'\\';
        // The initial path is used only if it leaves room for a NUL. A longer one starts the
        // picker with an empty name.
        if (initial.size() < file.size()) initial.copy(file.data(), initial.size());
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = Owner();
        ofn.lpstrFilter = filters.c_str();
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file.data();
        ofn.nMaxFile = DWORD(file.size());
        ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
        // Cancel or failure gives nullopt.
        if (!::GetOpenFileNameW(&ofn)) return std::nullopt;
        // The program's paths use '/' throughout.
        std::u16string picked = Utf16(std::wstring(file.data()));
        for (auto& ch : picked)
            if (ch == u'\\') ch = u'/';
        return picked;
    }

private:
    // The window the picker was asked from (the settings window) waits for it.
    static ::HWND Owner() { return ::GetActiveWindow(); }

    // ChooseColorW needs an array of 16 custom colours.
    COLORREF FCustomColors[16] = {};
};

}  // namespace

std::unique_ptr<Pickers> makePickers() { return std::make_unique<Win32Pickers>(); }

}  // namespace platform::win32
