// Profile files on a POSIX file system. The parsed text of a file is kept between calls and
// used again only while the file is provably the same; whole updates read the file once and
// collect their writes in a copy that replaces the file in one step.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/linux/ProfileErrors.h"
#include "platform/linux/ProfileReplace.h"
#include "platform/profile/ProfileText.h"
#include "platform/linux/Services.h"
#include "ui/Text.h"

namespace platform::linux_ {
namespace {

using profile::IniText;

thread_local uint32_t tLastError = 0;
std::atomic<uint64_t> gParses{0};

// ns: file times have the granularity of their file system: a clock tick on most, but 2 s on
// FAT and whole seconds on some network shares. A file read within this of its last change
// could change again with the same size and times, so its state alone does not prove that the
// text kept is still right: its bytes are compared.
constexpr int64_t kCoarsestTimeNs = 2'100'000'000;

int64_t nanos(const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

int64_t nowNanos() {
    timespec t;
    ::clock_gettime(CLOCK_REALTIME, &t);
    return nanos(t);
}

// A file as read: its text (null when absent), or why it could not be read.
struct Loaded {
    std::shared_ptr<const IniText> text;
    uint32_t error = 0;
};

class PosixProfileFiles final : public ProfileFiles {
public:
    uint32_t GetPrivateProfileString(const char16_t* section, const char16_t* key,
                                     const char16_t* def, char16_t* buffer, uint32_t size,
                                     const std::u16string& fileName) override {
        tLastError = 0;
        if (!validName(fileName))
            return profile::GetString(static_cast<const IniText*>(nullptr), section, key, def,
                                      buffer, size);
        std::lock_guard<std::mutex> g(FMutex);
        Update* u = update(fileName);
        if (u && u->loaded) return profile::GetString(u->text(), section, key, def, buffer, size);
        Loaded f = load(ui::ToUtf8(fileName));
        tLastError = f.error;
        // A hold is one view of the file: what its first read finds serves its later reads.
        if (u && !f.error) u->read(f.text);
        return profile::GetString(f.text.get(), section, key, def, buffer, size);
    }

    bool WritePrivateProfileString(const char16_t* section, const char16_t* key,
                                   const char16_t* value,
                                   const std::u16string& fileName) override {
        if (uint32_t e = profile::CheckWrite(section, key, value)) return fail(e);
        if (!validName(fileName)) return fail(ERROR_INVALID_NAME);
        std::lock_guard<std::mutex> g(FMutex);
        const std::string path = ui::ToUtf8(fileName);
        if (!section) {
            // The flush: the file's user is done with it, so is its kept text.
            FCache.erase(path);
            return true;
        }
        if (Update* u = update(fileName)) {
            if (!u->loaded) {
                Loaded f = load(path);
                if (f.error) return fail(f.error);
                u->read(f.text);
            }
            if (profile::PutString(u->copy(), section, key, value)) u->changed = true;
            tLastError = 0;
            return true;
        }
        Loaded f = load(path);
        if (f.error) return fail(f.error);
        // A removal from a file that is not there is done, unless its folder is missing too.
        if (!f.text && !folderExists(path)) return failErrno();
        IniText text = f.text ? *f.text : IniText("");
        if (!profile::PutString(text, section, key, value)) return done();
        return store(path, text);
    }

    void BeginUpdate(const std::u16string& fileName) override {
        std::lock_guard<std::mutex> g(FMutex);
        ++FUpdates[{std::this_thread::get_id(), fileName}].depth;
    }

    bool EndUpdate(const std::u16string& fileName, bool commit) override {
        std::lock_guard<std::mutex> g(FMutex);
        auto it = FUpdates.find({std::this_thread::get_id(), fileName});
        if (it == FUpdates.end()) return done();
        Update& u = it->second;
        if (!commit) u.dropped = true;
        if (--u.depth > 0) return done();
        Update finished = std::move(u);
        FUpdates.erase(it);
        if (finished.dropped || !finished.changed) return done();
        return store(ui::ToUtf8(fileName), *finished.own);
    }

    uint32_t GetLastError() override { return tLastError; }
    std::u16string FormatMessage(uint32_t code) override { return ErrorText(code); }

private:
    struct Cached {
        FileState state;
        std::shared_ptr<const IniText> text;
        bool settled = false;  // read when its last change was older than kCoarsestTimeNs
    };
    struct Update {
        int depth = 0;
        bool dropped = false, changed = false;
        bool loaded = false;  // the file was read (null `seen`: it was not there)
        std::shared_ptr<const IniText> seen;  // as read, until the first write
        std::optional<IniText> own;           // the copy that the writes change
        void read(std::shared_ptr<const IniText> text) {
            seen = std::move(text);
            loaded = true;
        }
        const IniText* text() const { return own ? &*own : seen.get(); }
        IniText& copy() {
            if (!own) own.emplace(seen ? *seen : IniText(""));
            seen.reset();
            return *own;
        }
    };

    static bool validName(const std::u16string& fileName) {
        return !fileName.empty() && fileName.find(u'\0') == std::u16string::npos;
    }
    static bool fail(uint32_t code) {
        tLastError = code;
        return false;
    }
    static bool failErrno() { return fail(ErrnoToError(errno)); }
    static bool done() {
        tLastError = 0;
        return true;
    }

    Update* update(const std::u16string& fileName) {
        auto it = FUpdates.find({std::this_thread::get_id(), fileName});
        return it == FUpdates.end() ? nullptr : &it->second;
    }

    // The file's text, parsed again only when the file changed: the kept text serves while
    // the file's state is the same and was settled when it was read, or while its bytes are.
    Loaded load(const std::string& path) {
        // Taken before the file is looked at: a change after it gets later times.
        const int64_t now = nowNanos();
        auto kept = FCache.find(path);
        if (kept != FCache.end() && kept->second.settled) {
            struct stat st;
            if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                FileState::Of(st) == kept->second.state)
                return {kept->second.text, 0};
        }
        std::string bytes;
        FileState state;
        bool absent = false;
        uint32_t e = ReadRegularFile(path, bytes, state, absent);
        if (e || absent) {
            if (kept != FCache.end()) FCache.erase(kept);
            return {nullptr, e};
        }
        const bool settled =
            nanos(state.ctime) + kCoarsestTimeNs < now && nanos(state.mtime) + kCoarsestTimeNs < now;
        if (kept != FCache.end() && kept->second.text->Bytes() == bytes) {
            kept->second.state = state;
            kept->second.settled = settled;
            return {kept->second.text, 0};
        }
        gParses.fetch_add(1, std::memory_order_relaxed);
        auto text = std::make_shared<const IniText>(bytes);
        FCache[path] = {state, text, settled};
        return {text, 0};
    }

    // Replaces the file (through a link, at the link's target) by `text`.
    bool store(const std::string& path, const IniText& text) {
        FCache.erase(path);
        std::string target = path;
        if (!resolveLink(target)) return failErrno();
        struct stat st;
        bool exists = ::stat(target.c_str(), &st) == 0;
        if (!exists && errno != ENOENT) return failErrno();
        if (!exists && !folderExists(target)) return failErrno();
        if (exists && !S_ISREG(st.st_mode)) return fail(ERROR_NOT_REGULAR_FILE);
        // A read-only settings file stays read-only, as it would for an in-place write.
        if (exists && ::access(target.c_str(), W_OK) != 0) return failErrno();
        if (!ReplaceFile(target, text.Bytes(), exists ? &st : nullptr)) return failErrno();
        return done();
    }

    static bool folderExists(const std::string& path) {
        std::size_t slash = path.rfind('/');
        if (slash == std::string::npos) return true;
        struct stat st;
        if (::stat(slash == 0 ? "/" : path.substr(0, slash).c_str(), &st) != 0) return false;
        if (S_ISDIR(st.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }

    // A settings file that is a symbolic link is written through to its target, so the link
    // survives the replacement.
    static bool resolveLink(std::string& path) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        char* real = ::realpath(path.c_str(), nullptr);
        if (!real) return false;
        path = real;
        std::free(real);
        return true;
    }

    std::mutex FMutex;
    std::map<std::string, Cached> FCache;  // by path as given
    std::map<std::pair<std::thread::id, std::u16string>, Update> FUpdates;
};

}  // namespace

std::unique_ptr<ProfileFiles> makeProfileFiles() { return std::make_unique<PosixProfileFiles>(); }

uint64_t ProfileFileParses() { return gParses.load(std::memory_order_relaxed); }

}  // namespace platform::linux_
