#pragma once
// Where the lock files of named locks live.
#include <sys/types.h>

#include <string>

namespace platform::linux_ {

// A name lives in the user's runtime folder ($XDG_RUNTIME_DIR/tovra-locks, or
// /tmp/tovra-locks-<uid>), "Global\" or not: a folder every user could write would let any
// of them hold the lock. Creates the folder; empty when no usable folder exists.
std::string LockFilePath(const std::u16string& name);
// Where the lock `name` of the file `file` lives, and the mode its lock file gets: in the
// runtime folder (0600) when the file's folder is the user's own and closed to others;
// otherwise
// beside the file as ".<name>.lock", 0600, or 0660 when the file is shared by its group.
// Empty when neither place can be had.
std::string FileLockPath(const std::u16string& name, const std::string& file, mode_t& mode);
// The file name part: the name in UTF-8 with '/' and '%' escaped, shortened by a hash when
// too long for a file name.
std::string LockFileName(const std::u16string& name);
// Opens (creating with `mode`, never truncating, never through a symbolic link) a lock file
// for reading and writing; -1 on failure.
int OpenLockFile(const std::string& path, mode_t mode = 0600);

}  // namespace platform::linux_
