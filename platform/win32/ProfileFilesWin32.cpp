// Profile files through Windows' own profile functions.
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/profile/ProfileText.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Paths.h"
#include "platform/win32/ProfileReplaceWin32.h"
#include "platform/win32/Services.h"
#include "platform/win32/SystemErrors.h"
#include "platform/win32/WideText.h"

namespace platform::win32 {
namespace {

thread_local uint32_t tLastError = 0;

class Win32ProfileFiles final : public ProfileFiles {
public:
    uint32_t GetPrivateProfileString(const char16_t* section, const char16_t* key,
                                     const char16_t* def, char16_t* buffer, uint32_t size,
                                     const std::u16string& fileName) override {
        tLastError = 0;
        std::wstring file = FileOf(fileName);
        if (const Update* u = update(fileName); u && !u->copy.empty()) file = u->copy;
        bool absent = false;
        if (uint32_t e = ReadProblem(file, absent)) {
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
        // A file that cannot be read is never written in part: its other keys would be lost.
        bool absent = false;
        if (uint32_t e = ReadProblem(file, absent)) return Fail(e);
        // The profile functions write a file they create in the ANSI code page, so text outside
        // it would come back as "?"; one that starts with a UTF-16 byte-order mark stays UTF-16.
        if (absent && section && key && value)
            if (uint32_t e = CreateUtf16File(file); e && e != ERROR_FILE_EXISTS) return Fail(e);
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
        if (uint32_t e = ReplaceByCopy(finished.copy, FileOf(fileName))) return Fail(e);
        return Done();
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
        bool absent = false;
        if (uint32_t e = ReadProblem(file, absent)) return Fail(e);
        RemoveStaleCopies(file);
        std::wstring copy = CopyNameOf(file);
        ::DeleteFileW(copy.c_str());
        // Writes the system may still hold back belong in the copy.
        ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());
        uint32_t e = 0;
        if (absent)
            e = CreateUtf16File(copy);
        else if (!::CopyFileW(file.c_str(), copy.c_str(), FALSE))
            e = ::GetLastError();
        if (e) {
            ::DeleteFileW(copy.c_str());
            return Fail(e);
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
