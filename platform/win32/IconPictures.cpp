/*
 * Converts between the core's pictures (0xAARRGGBB pixels, top row first) and Windows icons.
 * MakeIcon scales a picture by nearest neighbour into a 32-bit top-down DIB section and builds a
 * 1-bit mask beside it. CreateIconIndirect then joins the two bitmaps. ReadIcon goes the other
 * way, reading the colour bitmap and mask back with GetDIBits. SmallIconSize gives the size
 * callers pass to MakeIcon for the notification area.
 */
#include "platform/win32/IconPictures.h"

#include <vector>

namespace platform::win32 {

int SmallIconSize() {
    int size = ::GetSystemMetricsForDpi(SM_CXSMICON, ::GetDpiForSystem());
    // The metric reads as 0 when it fails, so 16 is used then.
    return size > 0 ? size : 16;
}

UniqueIcon MakeIcon(const IconImage& image, int size) {
    // A pixel buffer shorter than Width*Height is refused, which keeps every Pixels index below in
    // range.
    if (image.Width <= 0 || image.Height <= 0 || size <= 0 ||
        image.Pixels.size() < size_t(image.Width) * size_t(image.Height))
        return nullptr;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = size;
    bi.bmiHeader.biHeight = -size;  // top row first, as the core keeps it
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueBitmap color(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!color || !bits) return nullptr;
    // 1 bit per pixel, rows padded to 16 bits: set bits are transparent.
    const int maskStride = ((size + 15) / 16) * 2;
    // For example, size 24 gives a stride of (24+15)/16*2 = 4 bytes per row, so the mask is 96
    // bytes.
    std::vector<uint8_t> mask(size_t(maskStride) * size, 0);
    auto* out = static_cast<uint32_t*>(bits);
    for (int y = 0; y < size; ++y) {
        // Each output row maps to a source row by integer division. With Height 16 and size 32,
        // y=5 gives sy=5*16/32=2, so every source row is used twice.
        int sy = y * image.Height / size;
        for (int x = 0; x < size; ++x) {
            int sx = x * image.Width / size;
            uint32_t argb = image.Pixels[size_t(sy) * image.Width + sx];
            bool transparent = (argb >> 24) == 0;
            // Alpha is either 0 or opaque here, so no premultiplication is needed.
            out[y * size + x] = transparent ? 0 : (argb | 0xFF000000u);
            // The mask is most significant bit first. For x=10 that is byte 1 of the row, bit
            // 0x80>>2 = 0x20.
            if (transparent) mask[size_t(y) * maskStride + x / 8] |= uint8_t(0x80 >> (x % 8));
        }
    }
    ::GdiFlush();
    UniqueBitmap maskBitmap(::CreateBitmap(size, size, 1, 1, mask.data()));
    if (!maskBitmap) return nullptr;
    ICONINFO ii{};
    ii.fIcon = TRUE;
    ii.hbmColor = color.get();
    ii.hbmMask = maskBitmap.get();
    // The icon gets copies of both bitmaps; ours are freed on return.
    return UniqueIcon(::CreateIconIndirect(&ii));
}

IconImage ReadIcon(HICON icon) {
    IconImage img;
    ICONINFO ii{};
    if (!icon || !::GetIconInfo(icon, &ii)) return img;
    // GetIconInfo gives the caller its own bitmaps, and these owners delete them on every return
    // below.
    UniqueBitmap color(ii.hbmColor), mask(ii.hbmMask);
    BITMAP bm{};
    // A monochrome icon has no colour bitmap, so the result stays empty.
    if (!color || !::GetObjectW(color.get(), sizeof bm, &bm)) return img;
    int w = bm.bmWidth, h = bm.bmHeight;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> px(size_t(w) * h), mk(size_t(w) * h);
    UniqueDc dc(::CreateCompatibleDC(nullptr));
    ::GetDIBits(dc.get(), color.get(), 0, h, px.data(), &bi, DIB_RGB_COLORS);
    ::GetDIBits(dc.get(), mask.get(), 0, h, mk.data(), &bi, DIB_RGB_COLORS);
    img.Width = w;
    img.Height = h;
    img.Pixels.resize(px.size());
    for (size_t i = 0; i < px.size(); ++i)
        img.Pixels[i] = (mk[i] & 0xFFFFFF) ? 0 : (px[i] | 0xFF000000u);
    return img;
}

}  // namespace platform::win32
