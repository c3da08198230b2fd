#pragma once
// Reading a settings file safely and replacing it atomically on a POSIX file system.
#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace platform::linux_ {

// What tells one state of a file from another: a replacement changes the inode, an edit in
// place the size or the times.
struct FileState {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{}, ctime{};
    bool operator==(const FileState& o) const;
    static FileState Of(const struct stat& st);
};

// The bytes of the regular file at `path` (following links), or why not: 0 and `absent` when
// nothing is there; ERROR_NOT_REGULAR_FILE for a folder, pipe or device (never opened in a way
// that could block); ERROR_FILE_TOO_BIG past the read limit; another code for other errors.
// `state` is the file's state when it was opened.
uint32_t ReadRegularFile(const std::string& path, std::string& bytes, FileState& state,
                         bool& absent);

// Replaces `path` by `data`: a new file in the same folder, flushed, renamed over the old one,
// the folder flushed. `old`: the file replaced (its mode and owner carry over), or null for a
// new file. False with errno set; the old file is then untouched.
bool ReplaceFile(const std::string& path, const std::string& data, const struct stat* old);

}  // namespace platform::linux_
