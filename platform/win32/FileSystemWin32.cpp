// Folders and files through the wide Win32 file functions and the shell's special folders.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/win32/Handles.h"
#include "platform/win32/Paths.h"
#include "platform/win32/Services.h"
#include "platform/win32/WideText.h"

namespace platform::win32 {
namespace {

// The result is INVALID_FILE_ATTRIBUTES when the path is absent or cannot be queried; both
// existence checks read that as false.
DWORD AttributesOf(const std::u16string& path) {
    return ::GetFileAttributesW(Wide(ToWindowsPath(path)).c_str());
}

std::wstring Joined(const std::u16string& dir, const std::u16string& name) {
    std::u16string p = ToWindowsPath(dir);
    // A separator is added only when dir lacks one, so "C:\" with "*" gives "C:\*". An empty dir
    // leaves the name relative to the current directory.
    if (!p.empty() && p.back() != u'\\') p += u'\\';
    return Wide(p + name);
}

// Names in `dir` matching `mask` whose directory bit equals `wantDirs`; "." and ".." never.
std::vector<std::u16string> Find(const std::u16string& dir, const std::u16string& mask,
                                 bool wantDirs) {
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW fd;
    HANDLE raw = ::FindFirstFileW(Joined(dir, mask).c_str(), &fd);
    // No match at all, like a missing folder, gives an empty list rather than an error.
    if (raw == INVALID_HANDLE_VALUE) return names;
    UniqueFind find(raw);
    do {
        std::u16string name = Utf16(fd.cFileName);
        bool isDir = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (isDir != wantDirs || name == u"." || name == u"..") continue;
        names.push_back(std::move(name));
    } while (::FindNextFileW(find.get(), &fd));
    return names;
}

class Win32FileSystem : public FileSystem {
public:
    bool FileExists(const std::u16string& path) override {
        DWORD a = AttributesOf(path);
        return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
    }
    bool DirectoryExists(const std::u16string& path) override {
        DWORD a = AttributesOf(path);
        return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
    }
    bool ForceDirectories(const std::u16string& path) override {
        std::u16string p = ToWindowsPath(path);
        while (p.size() > 3 && p.back() == u'\\') p.pop_back();
        if (p.empty()) return false;
        // An existing folder succeeds without a create call, which also stops the parent climb.
        if (DirectoryExists(p)) return true;
        auto cut = p.find_last_of(u'\\');
        // The parent first; a drive root ("C:") or a share root ends the climb.
        if (cut != std::u16string::npos && cut > 0 && p[cut - 1] != u':' && p[cut - 1] != u'\\' &&
            !ForceDirectories(p.substr(0, cut)))
            return false;
        // A failed create still succeeds if the folder exists by now, as when something else made
        // it in between. A file of that name gives false.
        return ::CreateDirectoryW(Wide(p).c_str(), nullptr) || DirectoryExists(p);
    }
    std::u16string ExePath() override { return ToSeamPath(ModulePath()); }
    std::u16string AppDataPath() override {
        LPITEMIDLIST raw = nullptr;
        // An empty path when the shell cannot resolve the folder or returns no item list.
        if (FAILED(::SHGetSpecialFolderLocation(nullptr, sdk::CSIDL_APPDATA_, &raw)) || !raw)
            return {};
        UniqueItemList items(raw);
        // SHGetPathFromIDListW expects a buffer of at least MAX_PATH characters; the array is
        // zero-filled.
        wchar_t buf[MAX_PATH + 1] = {};
        if (!::SHGetPathFromIDListW(items.get(), buf)) return {};
        return ToSeamPath(Utf16(buf));
    }
    std::vector<std::u16string> FindFiles(const std::u16string& dir,
                                          const std::u16string& mask) override {
        return Find(dir, mask, false);
    }
    std::vector<std::u16string> FindDirectories(const std::u16string& dir) override {
        return Find(dir, u"*", true);
    }
    // The whole file, or nullopt when it cannot be opened or a read fails. An empty file gives an
    // empty vector.
    std::optional<std::vector<uint8_t>> ReadFile(const std::u16string& path) override {
        std::ifstream in(std::filesystem::path(Wide(ToWindowsPath(path))), std::ios::binary);
        if (!in) return std::nullopt;
        // The extra parentheses keep this from being parsed as a function declaration.
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        // Reaching the end of the file is the normal stop; only the bad bit marks a failed read.
        if (in.bad()) return std::nullopt;
        return data;
    }
    std::optional<std::vector<uint8_t>> ReadFileHead(const std::u16string& path,
                                                     std::size_t maxBytes) override {
        // The wide sharing flags let the file be opened while another process holds it for writing
        // or deletion.
        HANDLE raw = ::CreateFileW(Wide(ToWindowsPath(path)).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (raw == INVALID_HANDLE_VALUE) return std::nullopt;
        UniqueHandle file(raw);
        // Only what a look at the header needs is read, however large the file.
        std::vector<uint8_t> data(maxBytes);
        std::size_t done = 0;
        while (done < data.size()) {
            DWORD got = 0;
            // Reads take at most 1 MiB (1 << 20 bytes), so each count fits a DWORD whatever
            // maxBytes is. A 3 MiB head takes three reads.
            const DWORD want = DWORD(std::min<std::size_t>(data.size() - done, 1u << 20));
            if (!::ReadFile(file.get(), data.data() + done, want, &got, nullptr))
                return std::nullopt;
            // Zero bytes read is the end of the file, and the resize below shortens the vector for
            // a file smaller than maxBytes.
            if (got == 0) break;
            done += got;
        }
        data.resize(done);
        return data;
    }
};

}  // namespace

std::unique_ptr<FileSystem> makeFileSystem() { return std::make_unique<Win32FileSystem>(); }

}  // namespace platform::win32
