/*
 * Swaps every separator to convert between the core's '/' paths and Windows' '\' paths, and finds
 * the running executable's path.
 */
#include "platform/win32/Paths.h"

#include <algorithm>
#include <vector>

#include "platform/win32/WideText.h"
#include "platform/win32/Win32Api.h"

namespace platform::win32 {

std::u16string ToSeamPath(std::u16string path) {
    std::replace(path.begin(), path.end(), u'\\', u'/');
    return path;
}

std::u16string ToWindowsPath(std::u16string path) {
    std::replace(path.begin(), path.end(), u'/', u'\\');
    return path;
}

std::u16string ModulePath() {
    // MAX_PATH + 1 first; a longer path (a long-path aware system) gets a bigger buffer.
    std::vector<wchar_t> buf(MAX_PATH + 1);
    for (;;) {
        DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), DWORD(buf.size()));
        if (n == 0) return {};
        // A count equal to the buffer size means the path was truncated.
        if (n < buf.size()) return Utf16(std::wstring_view(buf.data(), n));
        // No Windows path exceeds 32767 characters, so the doubling stops there.
        if (buf.size() >= 32768) return {};
        buf.resize(buf.size() * 2);
    }
}

}  // namespace platform::win32
