// Reading a settings file without ever blocking on it, and replacing it atomically: the new
// text goes to a temporary file in the same folder, is flushed to disk and renamed over the old
// one, so a crash, a kill or a full disk at any moment leaves the old file or the new one.
#include "platform/linux/ProfileReplace.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ProfileFiles.h"
#include "platform/linux/ProfileErrors.h"

namespace platform::linux_ {

bool FileState::operator==(const FileState& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
           ctime.tv_nsec == o.ctime.tv_nsec;
}

FileState FileState::Of(const struct stat& st) {
    FileState s;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime = st.st_mtim;
    s.ctime = st.st_ctim;
    return s;
}

namespace {

// A name that cannot be there is a missing file, not a fault.
bool meansAbsent(int err) { return err == ENOENT || err == ENOTDIR || err == ENAMETOOLONG; }

bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

std::string tempName(const std::string& dir, const std::string& base) {
    static std::atomic<uint64_t> counter{0};
    uint64_t x = uint64_t(::getpid()) * 0x9E3779B97F4A7C15ull ^
                 uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                 (++counter << 40);
    char suffix[48];
    // The writer's process id comes first, so a later writer can tell a dead writer's leftover.
    std::snprintf(suffix, sizeof suffix, "%d-%012llx", int(::getpid()),
                  static_cast<unsigned long long>(x & 0xFFFFFFFFFFFFull));
    return dir + "/." + base + ".tmp-" + suffix;
}

// A writer killed between naming its new text and the rename leaves it under a temporary name;
// the next writer removes those whose process is gone.
void removeStaleTemps(const std::string& dir, const std::string& base) {
    const std::string prefix = "." + base + ".tmp-";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        const char* n = e->d_name;
        if (std::strncmp(n, prefix.c_str(), prefix.size()) != 0) continue;
        char* end = nullptr;
        long pid = std::strtol(n + prefix.size(), &end, 10);
        if (pid <= 0 || pid > INT_MAX || !end || *end != '-') continue;
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        ::unlinkat(::dirfd(d), n, 0);
    }
    ::closedir(d);
}

// Gives an unnamed temporary file (O_TMPFILE) a name in `dir`; false with errno set.
bool nameTemp(int fd, const std::string& dir, const std::string& base, std::string& tmp) {
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    for (int attempt = 0; attempt < 16; ++attempt) {
        tmp = tempName(dir, base);
        if (::linkat(AT_FDCWD, proc, AT_FDCWD, tmp.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

// Replaces `path` by `data`; false with errno set. `anonymous`: the new text is written to an
// unnamed file that gets its name only just before the rename, so a writer killed meanwhile
// leaves nothing behind.
bool replaceFile(const std::string& path, const std::string& data, const struct stat* old,
                 bool anonymous) {
    std::size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const mode_t mode = old ? (old->st_mode & 07777) : 0666;
    removeStaleTemps(dir, base);
    std::string tmp;
    int fd = -1;
    if (anonymous) {
        fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        // Folders on file systems without unnamed files take the named route.
        if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
            return replaceFile(path, data, old, false);
        if (fd < 0) return false;
    } else {
        for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
            tmp = tempName(dir, base);
            fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd < 0 && errno != EEXIST) return false;
        }
        if (fd < 0) return false;
    }
    bool ok = writeAll(fd, data);
    int e = errno;
    if (ok && old) {
        // The umask may have narrowed the mode; the file keeps its owner's choice.
        if (::fchmod(fd, old->st_mode & 07777) != 0) ok = false, e = errno;
        if (ok && (old->st_uid != ::geteuid() || old->st_gid != ::getegid()))
            (void)!::fchown(fd, old->st_uid, old->st_gid);
    }
    if (ok && ::fsync(fd) != 0) ok = false, e = errno;
    if (ok && anonymous && !nameTemp(fd, dir, base, tmp)) {
        // No /proc to name the file by: write it again the named way.
        ::close(fd);
        return replaceFile(path, data, old, false);
    }
    if (::close(fd) != 0 && ok) ok = false, e = errno;
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false, e = errno;
    if (!ok) {
        if (!tmp.empty()) ::unlink(tmp.c_str());
        errno = e;
        return false;
    }
    // The rename itself must reach the disk before the write counts as done.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace

uint32_t ReadRegularFile(const std::string& path, std::string& bytes, FileState& state,
                         bool& absent) {
    absent = false;
    bytes.clear();
    struct stat st;
    // Looked at before it is opened: a device is never opened, whatever its open would do.
    if (::stat(path.c_str(), &st) != 0) {
        absent = meansAbsent(errno);
        return absent ? 0 : ErrnoToError(errno);
    }
    if (!S_ISREG(st.st_mode)) return ERROR_NOT_REGULAR_FILE;
    // Non-blocking: a pipe swapped in since the look above answers at once instead of waiting
    // for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        absent = meansAbsent(errno);
        return absent ? 0 : ErrnoToError(errno);
    }
    uint32_t error = 0;
    if (::fstat(fd, &st) != 0) {
        error = ErrnoToError(errno);
    } else if (!S_ISREG(st.st_mode)) {
        error = ERROR_NOT_REGULAR_FILE;
    } else if (uint64_t(st.st_size) > kMaxProfileFileSize) {
        error = ERROR_FILE_TOO_BIG;
    } else {
        state = FileState::Of(st);
        bytes.resize(std::size_t(st.st_size));
        std::size_t done = 0;
        // The file may grow while it is read; one byte past the limit tells it is too large.
        for (;;) {
            if (done == bytes.size()) {
                if (done > kMaxProfileFileSize) {
                    error = ERROR_FILE_TOO_BIG;
                    break;
                }
                bytes.resize(std::min<std::size_t>(done + 65536, kMaxProfileFileSize + 1));
            }
            ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = ErrnoToError(errno);
                break;
            }
            if (n == 0) break;
            done += std::size_t(n);
        }
        bytes.resize(error ? 0 : done);
    }
    ::close(fd);
    return error;
}

bool ReplaceFile(const std::string& path, const std::string& data, const struct stat* old) {
    return replaceFile(path, data, old, true);
}

}  // namespace platform::linux_
