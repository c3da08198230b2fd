// Profile files through Windows' own profile functions.
#include "platform/linux/ProfileText.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Paths.h"
#include "platform/win32/Services.h"
#include "platform/win32/SystemErrors.h"
#include "platform/win32/WideText.h"

namespace platform::win32 {
namespace {

thread_local uint32_t tLastError = 0;

// The profile functions write a file they create in the ANSI code page, so text outside it
// would come back as "?". A file that starts with a UTF-16 byte-order mark stays UTF-16:
// a new settings file is created as that, empty.
bool CreateUtf16File(const std::wstring& path) {
    UniqueHandle h(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (h.get() == INVALID_HANDLE_VALUE) {
        h.release();
        // Made meanwhile by another writer: that one is used as it is.
        return ::GetLastError() == ERROR_FILE_EXISTS;
    }
    static const unsigned char bom[] = {0xFF, 0xFE};
    DWORD written = 0;
    return ::WriteFile(h.get(), bom, sizeof bom, &written, nullptr) && written == sizeof bom;
}

class Win32ProfileFiles final : public ProfileFiles {
public:
    uint32_t GetPrivateProfileString(const char16_t* section, const char16_t* key,
                                     const char16_t* def, char16_t* buffer, uint32_t size,
                                     const std::u16string& fileName) override {
        return ::GetPrivateProfileStringW(Wide(section), Wide(key), Wide(def ? def : u""),
                                          Wide(buffer), size, FileOf(fileName).c_str());
    }

    bool WritePrivateProfileString(const char16_t* section, const char16_t* key,
                                   const char16_t* value,
                                   const std::u16string& fileName) override {
        // Line breaks or '=' in a key would change the file's structure, not store the value.
        if (uint32_t e = profile::CheckWrite(section, key, value)) return Fail(e);
        if (fileName.empty() || fileName.find(u'\0') != std::u16string::npos)
            return Fail(sdk::ERROR_INVALID_NAME_);
        std::wstring file = FileOf(fileName);
        if (section && key && value && ::GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES &&
            !CreateUtf16File(file))
            return Fail(::GetLastError());
        if (!::WritePrivateProfileStringW(Wide(section), Wide(key), Wide(value), file.c_str()))
            return Fail(::GetLastError());
        tLastError = 0;
        return true;
    }

    uint32_t GetLastError() override { return tLastError; }
    std::u16string FormatMessage(uint32_t code) override { return SystemMessage(code); }

private:
    static bool Fail(uint32_t code) {
        tLastError = code;
        return false;
    }
    // A name without a folder would be looked for in the Windows folder: the core always gives
    // a full path; it reaches the system in Windows' own form.
    static std::wstring FileOf(const std::u16string& fileName) {
        return Wide(ToWindowsPath(fileName));
    }
};

}  // namespace

std::unique_ptr<ProfileFiles> makeProfileFiles() { return std::make_unique<Win32ProfileFiles>(); }

}  // namespace platform::win32
