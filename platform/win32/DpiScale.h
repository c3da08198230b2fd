#pragma once
// The form description's positions and font heights are pixels at 96 DPI; on screen they are
// scaled to the DPI of the window that shows them.
#include "platform/win32/Win32Api.h"

namespace platform::win32 {

inline constexpr int DesignDpi = 96;

// Rounded to the nearest pixel, halves away from zero.
inline int Scaled(int designPixels, UINT dpi) {
    return ::MulDiv(designPixels, int(dpi), DesignDpi);
}

// The edges are scaled rather than the size, so that controls that touch at 96 DPI still
// touch at any other DPI.
inline RECT ScaledRect(int left, int top, int width, int height, UINT dpi) {
    return RECT{Scaled(left, dpi), Scaled(top, dpi), Scaled(left + width, dpi),
                Scaled(top + height, dpi)};
}

}  // namespace platform::win32
