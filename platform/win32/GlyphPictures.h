#pragma once
// The buttons' pictures: image file bytes from the form description, decoded by Windows.
#include <cstdint>
#include <vector>

#include "platform/NotifyArea.h"

namespace platform::win32 {

// The first of `count` glyphs laid side by side in the picture, as 0xAARRGGBB pixels; empty
// when the bytes are no picture Windows can read.
IconImage DecodeGlyph(const std::vector<uint8_t>& bytes, int count = 1);

}  // namespace platform::win32
