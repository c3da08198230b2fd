#pragma once
// The model's colours (0x00BBGGRR, or 0xFF0000nn for system colour nn) as GDI colours.
#include <cstdint>

#include "platform/win32/Win32Api.h"

namespace platform::win32 {

// A system colour as the RGB it shows now.
inline COLORREF ColorRefOf(int32_t color) {
    uint32_t c = uint32_t(color);
    return (c & 0xFF000000u) == 0xFF000000u ? ::GetSysColor(int(c & 0xFF)) : COLORREF(c & 0xFFFFFF);
}

}  // namespace platform::win32
