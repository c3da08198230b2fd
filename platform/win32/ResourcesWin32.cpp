// Raw-data resources (RT_RCDATA) of the executable, compiled into it by the resource compiler.
#include <algorithm>

#include "platform/win32/Services.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Api.h"

namespace platform::win32 {
namespace {

class Win32Resources : public Resources {
public:
    std::optional<std::vector<uint8_t>> FindResource(const std::string& name) override {
        // Resource names are stored in capitals and looked up without regard to case.
        std::wstring wname(name.begin(), name.end());
        HRSRC info = ::FindResourceW(nullptr, wname.c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
        if (!info) return std::nullopt;
        HGLOBAL loaded = ::LoadResource(nullptr, info);  // lives as long as the module
        const void* data = loaded ? ::LockResource(loaded) : nullptr;
        if (!data) return std::nullopt;
        auto bytes = static_cast<const uint8_t*>(data);
        return std::vector<uint8_t>(bytes, bytes + ::SizeofResource(nullptr, info));
    }
};

}  // namespace

std::unique_ptr<Resources> makeResources() { return std::make_unique<Win32Resources>(); }

}  // namespace platform::win32
