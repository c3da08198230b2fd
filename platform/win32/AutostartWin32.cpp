// The autostart entry: a string value under the per-user Run key of the registry.
#include <vector>

#include "platform/win32/Handles.h"
#include "platform/win32/Paths.h"
#include "platform/win32/Services.h"
#include "platform/win32/SystemErrors.h"
#include "platform/win32/WideText.h"

namespace platform::win32 {
namespace {

// Each method opens the key afresh through Open, which creates the key when it is missing. A Read
// or Remove on a profile without the key therefore leaves an empty key behind instead of failing.
class Win32Autostart : public Autostart {
public:
    explicit Win32Autostart(std::u16string keyPath) : FKeyPath(std::move(keyPath)) {}

    std::optional<std::u16string> Read(const std::u16string& name) override {
        UniqueKey key = Open();
        DWORD type = 0, bytes = 0;
        // The first query passes no buffer and learns only the stored size in bytes. The second
        // query fills a buffer of that size.
        LSTATUS r = ::RegQueryValueExW(key.get(), Wide(name).c_str(), nullptr, &type, nullptr,
                                       &bytes);
        if (r == ERROR_FILE_NOT_FOUND_) return std::nullopt;
        if (r != ERROR_SUCCESS) RaiseSystemError(u"Cannot read the autostart entry", r);
        // One more wchar_t than the stored size, all zero, so a value stored without its
        // terminating NUL still ends in one. For example, 10 stored bytes give 5 + 1 = 6
        // characters.
        std::vector<wchar_t> buf(bytes / sizeof(wchar_t) + 1, L'\0');
        r = ::RegQueryValueExW(key.get(), Wide(name).c_str(), nullptr, &type,
                               reinterpret_cast<BYTE*>(buf.data()), &bytes);
        // The value can be deleted between the two queries, which again reads as no entry.
        if (r == ERROR_FILE_NOT_FOUND_) return std::nullopt;
        if (r != ERROR_SUCCESS) RaiseSystemError(u"Cannot read the autostart entry", r);
        std::u16string value = Utf16(buf.data());  // up to the first NUL, stored or not
        // Written quoted (see Write); entries of older versions are bare paths.
        if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
            value = value.substr(1, value.size() - 2);
        // Returned in the program's own path form, not the Windows form that Write stored.
        return ToSeamPath(value);
    }

    void Write(const std::u16string& name, const std::u16string& exePath) override {
        UniqueKey key = Open();
        // Quoted: a bare path with spaces ("C:\Program Files\...") lets the system try
        // "C:\Program.exe" first.
        std::wstring value = Wide(u"\"" + ToWindowsPath(exePath) + u"\"");
        // The byte count includes the terminating NUL that REG_SZ data carries. A 20-character
        // quoted path is stored as (20 + 1) * 2 = 42 bytes.
        LSTATUS r = ::RegSetValueExW(key.get(), Wide(name).c_str(), 0, REG_SZ,
                                     reinterpret_cast<const BYTE*>(value.c_str()),
                                     DWORD((value.size() + 1) * sizeof(wchar_t)));
        if (r != ERROR_SUCCESS) RaiseSystemError(u"Cannot write the autostart entry", r);
    }

    void Remove(const std::u16string& name) override {
        UniqueKey key = Open();
        LSTATUS r = ::RegDeleteValueW(key.get(), Wide(name).c_str());
        // A value that is already absent counts as removed, so Remove may be called whether or not
        // the entry exists.
        if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND_)
            RaiseSystemError(u"Cannot remove the autostart entry", r);
    }

private:
    static constexpr LSTATUS ERROR_FILE_NOT_FOUND_ = LSTATUS(sdk::ERROR_FILE_NOT_FOUND_);

    // The key, created when missing.
    UniqueKey Open() {
        HKEY raw = nullptr;
        // The key lies under HKEY_CURRENT_USER, so FKeyPath is relative to it. Query and set
        // rights are all that reading, writing and deleting a value use.
        LSTATUS r = ::RegCreateKeyExW(HKEY_CURRENT_USER, Wide(FKeyPath).c_str(), 0, nullptr, 0,
                                      KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &raw, nullptr);
        if (r != ERROR_SUCCESS) RaiseSystemError(u"Cannot open the autostart key", r);
        // The UniqueKey owns the key from here on.
        return UniqueKey(raw);
    }

    std::u16string FKeyPath;
};

}  // namespace

std::unique_ptr<Autostart> makeAutostart() {
    return makeAutostart(u"Software\\Microsoft\\Windows\\CurrentVersion\\Run");
}
// The key is not touched until the first Read, Write or Remove.
std::unique_ptr<Autostart> makeAutostart(const std::u16string& keyPath) {
    return std::make_unique<Win32Autostart>(keyPath);
}

}  // namespace platform::win32
