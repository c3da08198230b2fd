// PNG and the other image formats through the Windows Imaging Component, which every Windows
// since Vista carries: no decoder of our own.
#include "platform/win32/GlyphPictures.h"

#include <memory>

#include "platform/win32/Win32Api.h"

#include <wincodec.h>  // after <windows.h>, which it needs

namespace platform::win32 {
namespace {

struct ComReleaser {
    void operator()(IUnknown* p) const { p->Release(); }
};
template <class T>
using ComRef = std::unique_ptr<T, ComReleaser>;

// COM for the duration of a decode; a thread that already runs COM keeps its own set-up.
class ComScope {
public:
    ComScope() : FResult(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(FResult)) ::CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT FResult;
};

}  // namespace

IconImage DecodeGlyph(const std::vector<uint8_t>& bytes, int count) {
    IconImage out;
    if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return out;
    ComScope com;
    IWICImagingFactory* factoryRaw = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory, reinterpret_cast<void**>(&factoryRaw))))
        return out;
    ComRef<IWICImagingFactory> factory(factoryRaw);
    IWICStream* streamRaw = nullptr;
    if (FAILED(factory->CreateStream(&streamRaw))) return out;
    ComRef<IWICStream> stream(streamRaw);
    // The stream reads the caller's bytes in place; they outlive every object made here.
    if (FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), DWORD(bytes.size()))))
        return out;
    IWICBitmapDecoder* decoderRaw = nullptr;
    if (FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr,
                                                WICDecodeMetadataCacheOnDemand, &decoderRaw)))
        return out;
    ComRef<IWICBitmapDecoder> decoder(decoderRaw);
    IWICBitmapFrameDecode* frameRaw = nullptr;
    if (FAILED(decoder->GetFrame(0, &frameRaw))) return out;
    ComRef<IWICBitmapFrameDecode> frame(frameRaw);
    IWICBitmapSource* bgraRaw = nullptr;
    // Straight (not premultiplied) BGRA: in memory each pixel is the 0xAARRGGBB we keep.
    if (FAILED(::WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.get(), &bgraRaw)))
        return out;
    ComRef<IWICBitmapSource> bgra(bgraRaw);
    UINT w = 0, h = 0;
    if (FAILED(bgra->GetSize(&w, &h)) || w == 0 || h == 0 || w > 4096 || h > 4096) return out;
    std::vector<uint32_t> pixels(size_t(w) * h);
    if (FAILED(bgra->CopyPixels(nullptr, w * 4, UINT(pixels.size() * 4),
                                reinterpret_cast<BYTE*>(pixels.data()))))
        return out;
    int glyphWidth = count > 1 ? int(w) / count : int(w);
    if (glyphWidth <= 0) return out;
    out.Width = glyphWidth;
    out.Height = int(h);
    out.Pixels.reserve(size_t(glyphWidth) * h);
    for (UINT y = 0; y < h; ++y)
        out.Pixels.insert(out.Pixels.end(), pixels.begin() + ptrdiff_t(y) * w,
                          pixels.begin() + ptrdiff_t(y) * w + glyphWidth);
    return out;
}

}  // namespace platform::win32
