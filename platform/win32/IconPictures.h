#pragma once
// The core's pictures as Windows icons: colour pixels plus a transparency mask.
#include "platform/NotifyArea.h"
#include "platform/win32/WindowHandles.h"

namespace platform::win32 {

// An icon of `size` x `size` pixels: the picture scaled by whole pixels (nearest neighbour, so
// a 16x16 face stays sharp at 32x32), transparent exactly where its alpha is 0. Null on failure.
UniqueIcon MakeIcon(const IconImage& image, int size);

// The small-icon size of the notification area at the system's DPI (16 at 96 DPI).
int SmallIconSize();

// The pixels of an icon as 0xAARRGGBB, read back through its colour bitmap and mask.
IconImage ReadIcon(HICON icon);

}  // namespace platform::win32
