/*
 * Turns system error codes into readable text, and raises ui::Exception with that text, built
 * through SystemMessage.
 */
#include "platform/win32/SystemErrors.h"

#include "platform/win32/WideText.h"
#include "platform/win32/Win32Api.h"
#include "ui/Exceptions.h"

namespace platform::win32 {

std::u16string SystemMessage(uint32_t code) {
    wchar_t* text = nullptr;
    // Language 0 lets the system choose the language. The system allocates the buffer, which is
    // why it is freed with LocalFree.
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                   FORMAT_MESSAGE_IGNORE_INSERTS,
                               nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::u16string s;
    if (n && text) s = Utf16(std::wstring_view(text, n));
    if (text) ::LocalFree(text);
    // Trailing breaks and spaces are trimmed, so "Access is denied.\r\n" becomes "Access is
    // denied.".
    while (!s.empty() && (s.back() == u'\n' || s.back() == u'\r' || s.back() == u' '))
        s.pop_back();
    // An unknown code such as 123456 gives "Error 123456".
    if (s.empty()) {
        std::string digits = std::to_string(code);
        s = u"Error " + std::u16string(digits.begin(), digits.end());
    }
    return s;
}

void RaiseSystemError(const std::u16string& what, uint32_t code) {
    throw ui::Exception(what + u": " + SystemMessage(code));
}

}  // namespace platform::win32
