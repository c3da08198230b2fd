// Profile files through Windows' own profile functions.
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/linux/ProfileText.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Paths.h"
#include "platform/win32/Services.h"
#include "platform/win32/SystemErrors.h"
#include "platform/win32/WideText.h"

namespace platform::win32 {
namespace {

thread_local uint32_t tLastError = 0;

// ms: how long a replacement held up by another program (a virus scanner, an editor) is
// retried, and the pause between attempts.
constexpr DWORD kReplaceRetryMs = 1000;
constexpr DWORD kReplacePauseMs = 20;

// Why an existing path cannot be read as a settings file; 0 when it can, or is absent.
uint32_t ReadProblem(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &a)) return 0;
    if (a.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
        return ERROR_NOT_REGULAR_FILE;
    if (a.nFileSizeHigh != 0 || a.nFileSizeLow > kMaxProfileFileSize) return ERROR_FILE_TOO_BIG;
    return 0;
}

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
        tLastError = 0;
        std::wstring file = FileOf(fileName);
        if (const Update* u = update(fileName); u && !u->copy.empty()) file = u->copy;
        if (uint32_t e = ReadProblem(file)) {
            // Answered as for a missing file; the caller learns why from GetLastError.
            tLastError = e;
            return profile::GetString(static_cast<const profile::IniText*>(nullptr), section,
                                      key, def, buffer, size);
        }
        return ::GetPrivateProfileStringW(Wide(section), Wide(key), Wide(def ? def : u""),
                                          Wide(buffer), size, file.c_str());
    }

    bool WritePrivateProfileString(const char16_t* section, const char16_t* key,
                                   const char16_t* value,
                                   const std::u16string& fileName) override {
        // Line breaks or '=' in a key would change the file's structure, not store the value.
        if (uint32_t e = profile::CheckWrite(section, key, value)) return Fail(e);
        if (fileName.empty() || fileName.find(u'\0') != std::u16string::npos)
            return Fail(sdk::ERROR_INVALID_NAME_);
        std::wstring file = FileOf(fileName);
        if (Update* u = update(fileName)) {
            if (!section) return Done();  // the flush waits for the update's end
            if (u->copy.empty() && !MakeCopy(file, *u)) return Fail(tLastError);
            file = u->copy;
            u->changed = true;
        }
        if (section && key && value && ::GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES &&
            !CreateUtf16File(file))
            return Fail(::GetLastError());
        if (!::WritePrivateProfileStringW(Wide(section), Wide(key), Wide(value), file.c_str()))
            return Fail(::GetLastError());
        tLastError = 0;
        return true;
    }

    // The update's writes go to a copy beside the file, which replaces it at the end in one
    // move, so a crash leaves the old file or the new one whole.
    void BeginUpdate(const std::u16string& fileName) override {
        std::lock_guard<std::mutex> g(FMutex);
        ++FUpdates[{std::this_thread::get_id(), fileName}].depth;
    }

    bool EndUpdate(const std::u16string& fileName, bool commit) override {
        Update finished;
        {
            std::lock_guard<std::mutex> g(FMutex);
            auto it = FUpdates.find({std::this_thread::get_id(), fileName});
            if (it == FUpdates.end()) return Done();
            if (!commit) it->second.dropped = true;
            if (--it->second.depth > 0) return Done();
            finished = std::move(it->second);
            FUpdates.erase(it);
        }
        if (finished.copy.empty()) return Done();
        if (finished.dropped || !finished.changed) {
            ::DeleteFileW(finished.copy.c_str());
            return Done();
        }
        // The profile functions may hold the copy's text back until told to write it.
        ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, finished.copy.c_str());
        const std::wstring file = FileOf(fileName);
        const DWORD start = ::GetTickCount();
        for (;;) {
            if (::MoveFileExW(finished.copy.c_str(), file.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                return Done();
            const DWORD e = ::GetLastError();
            const bool heldUp =
                e == sdk::ERROR_SHARING_VIOLATION_ || e == sdk::ERROR_ACCESS_DENIED_;
            if (!heldUp || ::GetTickCount() - start >= kReplaceRetryMs) {
                ::DeleteFileW(finished.copy.c_str());
                return Fail(e);
            }
            ::Sleep(kReplacePauseMs);
        }
    }

    uint32_t GetLastError() override { return tLastError; }
    std::u16string FormatMessage(uint32_t code) override { return SystemMessage(code); }

private:
    struct Update {
        int depth = 0;
        bool dropped = false, changed = false;
        std::wstring copy;  // made at the first write
    };

    Update* update(const std::u16string& fileName) {
        std::lock_guard<std::mutex> g(FMutex);
        auto it = FUpdates.find({std::this_thread::get_id(), fileName});
        return it == FUpdates.end() ? nullptr : &it->second;
    }

    // The copy starts as the file (or as a new empty UTF-16 file when there is none); a file
    // that cannot be read fails the write instead of being replaced by a partial copy.
    static bool MakeCopy(const std::wstring& file, Update& u) {
        if (uint32_t e = ReadProblem(file)) {
            tLastError = e;
            return false;
        }
        std::wstring copy = file + L".~" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                            std::to_wstring(::GetCurrentThreadId()) + L".tmp";
        ::DeleteFileW(copy.c_str());
        // Writes the system may still hold back belong in the copy.
        ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());
        const bool made = ::GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES
                              ? CreateUtf16File(copy)
                              : ::CopyFileW(file.c_str(), copy.c_str(), FALSE) != 0;
        if (!made) {
            tLastError = ::GetLastError();
            ::DeleteFileW(copy.c_str());
            return false;
        }
        u.copy = std::move(copy);
        return true;
    }

    static bool Done() {
        tLastError = 0;
        return true;
    }
    static bool Fail(uint32_t code) {
        tLastError = code;
        return false;
    }

    std::mutex FMutex;
    std::map<std::pair<std::thread::id, std::u16string>, Update> FUpdates;
    // A name without a folder would be looked for in the Windows folder: the core always gives
    // a full path; it reaches the system in Windows' own form.
    static std::wstring FileOf(const std::u16string& fileName) {
        return Wide(ToWindowsPath(fileName));
    }
};

}  // namespace

std::unique_ptr<ProfileFiles> makeProfileFiles() { return std::make_unique<Win32ProfileFiles>(); }

}  // namespace platform::win32
