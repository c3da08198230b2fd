#include "platform/linux/LockPaths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "inifile/IniConvert.h"
#include "ui/Text.h"

namespace platform::linux_ {
namespace {

constexpr std::size_t kMaxName = 200;  // bytes; file names may hold 255

bool hasPrefix(const std::u16string& name, std::u16string_view prefix) {
    return name.size() >= prefix.size() &&
           ui::SameTextAscii(std::u16string_view(name).substr(0, prefix.size()), prefix);
}

// The name without its namespace prefix.
std::u16string bareName(const std::u16string& name) {
    if (hasPrefix(name, u"Global\\")) return name.substr(7);
    if (hasPrefix(name, u"Local\\")) return name.substr(6);
    return name;
}

// A private folder we may keep lock files in: a real directory (no link) of this user, closed
// to others, created when missing.
bool usableDir(const std::string& dir) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// The user's private folder for lock files, or empty.
std::string runtimeLockDir() {
    const char* rt = std::getenv("XDG_RUNTIME_DIR");
    if (rt && rt[0] == '/' && usableDir(std::string(rt) + "/tovra-locks"))
        return std::string(rt) + "/tovra-locks";
    std::string own = "/tmp/tovra-locks-" + std::to_string(::geteuid());
    return usableDir(own) ? own : std::string();
}

uint64_t fnv1a(const std::string& s) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

}  // namespace

std::string LockFileName(const std::u16string& name) {
    std::string utf8 = ui::ToUtf8(name), out;
    for (char c : utf8) {
        if (c == '/' || c == '%' || c == '\0') {
            char esc[4];
            std::snprintf(esc, sizeof esc, "%%%02X", static_cast<unsigned char>(c));
            out += esc;
        } else {
            out += c;
        }
    }
    if (out.empty() || out[0] == '.') out.insert(0, "%");
    if (out.size() > kMaxName) {
        std::size_t cut = 120;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        char hash[20];
        std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(fnv1a(utf8)));
        out = out.substr(0, cut) + hash;
    }
    return out + ".lock";
}

std::string LockFilePath(const std::u16string& name) {
    std::string dir = runtimeLockDir();
    return dir.empty() ? dir : dir + "/" + LockFileName(bareName(name));
}

std::string FileLockPath(const std::u16string& name, const std::string& file, mode_t& mode) {
    mode = 0600;
    // The lock goes where the file is really replaced: a link's target folder.
    auto resolved = [](const std::string& p) {
        char* r = ::realpath(p.c_str(), nullptr);
        std::string out = r ? r : "";
        std::free(r);
        return out;
    };
    std::string real = resolved(file);
    if (real.empty()) {
        std::size_t cut = file.rfind('/');
        std::string folder = resolved(cut == std::string::npos ? "." : cut == 0 ? "/" : file.substr(0, cut));
        real = folder.empty() ? file : folder + "/" + file.substr(cut == std::string::npos ? 0 : cut + 1);
    }
    std::size_t slash = real.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : real.substr(0, slash);
    std::string base = slash == std::string::npos ? real : real.substr(slash + 1);
    struct stat folder;
    bool own = ::stat(dir.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode) &&
               folder.st_uid == ::geteuid() && (folder.st_mode & 022) == 0;
    struct stat st;
    bool shared = ::stat(real.c_str(), &st) == 0 && (st.st_mode & 020) != 0;
    if (own && !shared) {
        std::string runtime = LockFilePath(name);
        if (!runtime.empty()) return runtime;
    }
    if (shared) mode = 0660;
    // Only those who can write the folder can create it; only those the mode lets in can open
    // it for writing, which a lock needs.
    if (base.empty() || ::access(dir.c_str(), W_OK | X_OK) != 0) return LockFilePath(name);
    // Lower-cased as the name is, every letter: spellings of the path that differ in case
    // share the lock.
    return dir + "/." + ui::ToUtf8(inifile::LowerText(ui::FromUtf8(base))) + ".lock";
}

int OpenLockFile(const std::string& path, mode_t mode) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    // Past the umask: the group of a shared file must be able to take its lock.
    if (st.st_uid == ::geteuid() && (st.st_mode & 0777) != mode) ::fchmod(fd, mode);
    return fd;
}

}  // namespace platform::linux_
