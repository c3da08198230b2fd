#pragma once
// The core's UTF-16 text and Windows' wide strings are the same code units: wchar_t is
// 16 bits on Windows, so crossing the seam is a reinterpretation, not a conversion.
#include <string>
#include <string_view>

namespace platform::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline const wchar_t* Wide(const char16_t* s) { return reinterpret_cast<const wchar_t*>(s); }
inline wchar_t* Wide(char16_t* s) { return reinterpret_cast<wchar_t*>(s); }
inline std::wstring Wide(std::u16string_view s) { return std::wstring(Wide(s.data()), s.size()); }

inline const char16_t* Utf16(const wchar_t* s) { return reinterpret_cast<const char16_t*>(s); }
inline char16_t* Utf16(wchar_t* s) { return reinterpret_cast<char16_t*>(s); }
inline std::u16string Utf16(std::wstring_view s) { return std::u16string(Utf16(s.data()), s.size()); }

}  // namespace platform::win32
