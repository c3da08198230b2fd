// The file version from an executable's version block: the running one's, or another's by
// path.
#include <vector>

#include "platform/win32/Paths.h"
#include "platform/win32/Services.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Api.h"

namespace platform::win32 {
namespace {

class Win32Version : public Version {
public:
    explicit Win32Version(std::u16string path) : FPath(std::move(path)) {}

    std::optional<std::array<uint16_t, 4>> FileVersion() override {
        // An empty FPath means the running executable; any other path is converted to Windows form
        // first.
        std::wstring exe = Wide(FPath.empty() ? ModulePath() : ToWindowsPath(FPath));
        DWORD ignored = 0;
        // A size of 0 means the file has no version block or cannot be read.
        DWORD size = ::GetFileVersionInfoSizeW(exe.c_str(), &ignored);
        if (size == 0) return std::nullopt;
        std::vector<uint8_t> block(size);
        if (!::GetFileVersionInfoW(exe.c_str(), 0, size, block.data())) return std::nullopt;
        VS_FIXEDFILEINFO* info = nullptr;
        UINT len = 0;
        // The root query "\\" gives the fixed record; a result shorter than that record is
        // refused.
        if (!::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &len) ||
            !info || len < sizeof(VS_FIXEDFILEINFO))
            return std::nullopt;
        // The MS word holds major and minor, and the LS word holds build and revision. For
        // example, 0x00020005 and 0x00010003 give {2, 5, 1, 3}.
        return std::array<uint16_t, 4>{HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
                                       HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS)};
    }

private:
    std::u16string FPath;  // empty: the running executable
};

}  // namespace

// The empty path makes FileVersion read the running executable.
std::unique_ptr<Version> makeVersion() { return std::make_unique<Win32Version>(u""); }
std::unique_ptr<Version> makeVersion(const std::u16string& exePath) {
    return std::make_unique<Win32Version>(exePath);
}

}  // namespace platform::win32
