#pragma once
// INI files in the Windows profile-file format, read and written one key at a time, or many
// keys as one whole update. A layer may keep the parsed file between calls, but a change made
// by any other process is seen by the very next read. Null pointers stand for absent
// arguments.
#include <cstdint>
#include <string>

namespace platform {

// Last-error codes the callers tell apart.
constexpr uint32_t ERROR_FILE_NOT_FOUND = 2;
constexpr uint32_t ERROR_PATH_NOT_FOUND = 3;
constexpr uint32_t ERROR_ACCESS_DENIED = 5;
constexpr uint32_t ERROR_SHARING_VIOLATION = 32;
constexpr uint32_t ERROR_INVALID_PARAMETER = 87;
constexpr uint32_t ERROR_BUFFER_OVERFLOW = 111;  // file name too long
constexpr uint32_t ERROR_DISK_FULL = 112;
constexpr uint32_t ERROR_INVALID_NAME = 123;
// Codes of the system's own (ERROR_BAD_FILE_TYPE, ERROR_FILE_TOO_LARGE, WAIT_TIMEOUT) under
// names of ours, which the system's headers do not define as macros.
constexpr uint32_t ERROR_NOT_REGULAR_FILE = 222;  // a folder, pipe or device, not a file
constexpr uint32_t ERROR_FILE_TOO_BIG = 223;      // more than kMaxProfileFileSize
constexpr uint32_t ERROR_LOCK_TIMEOUT = 258;      // a lock not had in the time allowed
constexpr uint32_t kMaxProfileFileSize = 64u << 20;  // bytes read at most

class ProfileFiles {
public:
    virtual ~ProfileFiles() = default;
    // section and key given: the value (blanks trimmed, one pair of matching outer quotes
    // removed), or `def` when absent, cut to size - 1. key null: the section's key names,
    // section null: all section names, each NUL-terminated plus a final NUL; a list that does
    // not fit is cut and gives size - 2. Returns the characters placed, final NUL excluded.
    // Afterwards GetLastError is 0 when the file was read or does not exist; otherwise it
    // tells why the file could not be read (no access, ERROR_NOT_REGULAR_FILE,
    // ERROR_FILE_TOO_BIG), and the answer is the one for a missing file.
    virtual uint32_t GetPrivateProfileString(const char16_t* section, const char16_t* key,
                                             const char16_t* def, char16_t* buffer,
                                             uint32_t size, const std::u16string& fileName) = 0;
    // All given: sets the key (creating section and file). value null: removes the key.
    // key null: removes the section. All null: flush. False on failure, see GetLastError.
    virtual bool WritePrivateProfileString(const char16_t* section, const char16_t* key,
                                           const char16_t* value,
                                           const std::u16string& fileName) = 0;
    // A whole update of one file, made by a caller that holds the file's lock throughout, so
    // no other process looks at the file in between. Begin and End pairs nest. From the
    // outermost BeginUpdate, the calling thread's writes to `fileName` change a copy of the
    // file (read when first needed; a write fails when the file cannot be read) and its reads
    // see that copy; a layer may take the copy at the update's first read, since the lock
    // keeps other writers out until the end. The outermost EndUpdate with `commit` replaces the file by the copy in one
    // atomic step: a new file in the same folder, flushed to disk, moved over the old one, the
    // folder flushed, so a crash at any moment leaves the old file or the new one whole. When
    // that fails it returns false, GetLastError tells why, and the file is as it was. `commit`
    // false at any level drops the copy. Nothing changed: true, the file is not touched. A
    // layer may retry, for up to 1000 ms, a replacement that another program holds up.
    virtual void BeginUpdate(const std::u16string& fileName) = 0;
    virtual bool EndUpdate(const std::u16string& fileName, bool commit) = 0;
    // The calling thread's code of the last failed write.
    virtual uint32_t GetLastError() = 0;
    // Readable text of a code, without a trailing line break.
    virtual std::u16string FormatMessage(uint32_t code) = 0;
};

}  // namespace platform
