// The settings file's copy and its replacement on Windows. A whole update writes a copy beside
// the file and moves it over the file at the end, so a kill or a crash at any moment leaves the
// old file or the new one whole.
#include "platform/win32/ProfileReplaceWin32.h"

#include <cwchar>

#include "platform/ProfileFiles.h"
#include "platform/win32/Handles.h"

namespace platform::win32 {
namespace {

// ms: how long a replacement held up by another program (a virus scanner, an editor, a backup)
// is retried, and the pause between attempts.
constexpr DWORD kReplaceRetryMs = 1000;
constexpr DWORD kReplacePauseMs = 20;

// CreateFileW's failure value is not null: the owner holds null instead.
UniqueHandle Owned(HANDLE h) { return UniqueHandle(h == INVALID_HANDLE_VALUE ? nullptr : h); }

bool MeansAbsent(DWORD e) {
    return e == sdk::ERROR_FILE_NOT_FOUND_ || e == sdk::ERROR_PATH_NOT_FOUND_;
}

std::wstring FolderOf(const std::wstring& file) {
    const auto cut = file.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : file.substr(0, cut + 1);
}

// The process id in a copy's name "<base>.~<pid>-<tid>.tmp", or 0 when the name is no copy.
DWORD WriterOf(const std::wstring& name, const std::wstring& base) {
    const std::wstring head = base + L".~";
    if (name.size() <= head.size() + 4 || _wcsnicmp(name.c_str(), head.c_str(), head.size()) != 0)
        return 0;
    const wchar_t* p = name.c_str() + head.size();
    wchar_t* end = nullptr;
    const unsigned long pid = std::wcstoul(p, &end, 10);
    if (end == p || *end != L'-') return 0;
    p = end + 1;
    std::wcstoul(p, &end, 10);
    if (end == p || _wcsicmp(end, L".tmp") != 0) return 0;
    return DWORD(pid);
}

}  // namespace

uint32_t ReadProblem(const std::wstring& path, bool& absent) {
    absent = false;
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &a)) {
        const DWORD e = ::GetLastError();
        absent = MeansAbsent(e);
        return absent ? 0 : e;
    }
    if (a.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
        return ERROR_NOT_REGULAR_FILE;
    if (a.nFileSizeHigh != 0 || a.nFileSizeLow > kMaxProfileFileSize) return ERROR_FILE_TOO_BIG;
    // Opened as the profile functions open it: one that cannot (no access, another program
    // holding it exclusively) would answer every key with its default.
    UniqueHandle h = Owned(::CreateFileW(path.c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) {
        const DWORD e = ::GetLastError();
        absent = MeansAbsent(e);  // removed since the look above
        return absent ? 0 : e;
    }
    if (::GetFileType(h.get()) != FILE_TYPE_DISK) return ERROR_NOT_REGULAR_FILE;
    return 0;
}

uint32_t CreateUtf16File(const std::wstring& path) {
    UniqueHandle h = Owned(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) return ::GetLastError();
    static const unsigned char bom[] = {0xFF, 0xFE};
    DWORD written = 0;
    if (!::WriteFile(h.get(), bom, sizeof bom, &written, nullptr)) {
        const DWORD e = ::GetLastError();  // before the close can change it
        h.reset();
        ::DeleteFileW(path.c_str());
        return e;
    }
    if (written != sizeof bom) {
        h.reset();
        ::DeleteFileW(path.c_str());
        return sdk::ERROR_DISK_FULL_;
    }
    return 0;
}

std::wstring CopyNameOf(const std::wstring& file) {
    return file + L".~" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
           std::to_wstring(::GetCurrentThreadId()) + L".tmp";
}

void RemoveStaleCopies(const std::wstring& file) {
    const std::wstring folder = FolderOf(file);
    const std::wstring base = file.substr(folder.size());
    WIN32_FIND_DATAW fd;
    HANDLE raw = ::FindFirstFileW((file + L".~*.tmp").c_str(), &fd);
    if (raw == INVALID_HANDLE_VALUE) return;
    UniqueFind find(raw);
    do {
        const DWORD pid = WriterOf(fd.cFileName, base);
        // This process's own copies belong to its live threads.
        if (pid == 0 || pid == ::GetCurrentProcessId()) continue;
        UniqueHandle process(::OpenProcess(SYNCHRONIZE, FALSE, pid));
        // No such process, or one that has ended (its object lives on while anyone holds a
        // handle to it): its writer is gone. Any other refusal (another account's live
        // process) keeps the copy.
        const bool gone = process ? ::WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0
                                  : ::GetLastError() == sdk::ERROR_INVALID_PARAMETER_;
        if (gone) ::DeleteFileW((folder + fd.cFileName).c_str());
    } while (::FindNextFileW(find.get(), &fd));
}

uint32_t ReplaceByCopy(const std::wstring& copy, const std::wstring& file) {
    auto fail = [&](DWORD e) {
        ::DeleteFileW(copy.c_str());
        return uint32_t(e);
    };
    // The profile functions may hold the copy's text back until told to write it.
    ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, copy.c_str());
    {
        // On the disk before it takes the file's name: a crash after the move must not leave
        // a name over blocks never written.
        UniqueHandle h = Owned(::CreateFileW(copy.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!h) return fail(::GetLastError());
        if (!::FlushFileBuffers(h.get())) {
            const DWORD e = ::GetLastError();
            h.reset();
            return fail(e);
        }
    }
    const DWORD start = ::GetTickCount();
    for (;;) {
        if (::MoveFileExW(copy.c_str(), file.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return 0;
        const DWORD e = ::GetLastError();
        const bool heldUp = e == sdk::ERROR_SHARING_VIOLATION_ || e == sdk::ERROR_ACCESS_DENIED_;
        if (!heldUp || ::GetTickCount() - start >= kReplaceRetryMs) return fail(e);
        ::Sleep(kReplacePauseMs);
    }
}

}  // namespace platform::win32
