/*
 * Translates POSIX errno values into the profile error codes, and codes back into text. Common
 * errnos map to named codes, and any other is offset into the range above kErrnoBase, which
 * ErrorText recognises and formats with strerror_r; every other code goes to the profile message
 * table.
 */
#include "platform/linux/ProfileErrors.h"

#include <cerrno>
#include <cstring>

#include "platform/ProfileFiles.h"
#include "platform/profile/ProfileMessages.h"
#include "ui/Text.h"

namespace platform::linux_ {
namespace {
constexpr uint32_t kErrnoBase = 0x20000000;  // the customer range: no system code uses it
}  // namespace

uint32_t ErrnoToError(int err) {
    using namespace platform::profile;
    switch (err) {
        case ENOENT:
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case ENAMETOOLONG: return ERROR_BUFFER_OVERFLOW;
        case ENOSPC:
        case EDQUOT: return ERROR_DISK_FULL;
        case EINVAL:
        case EILSEQ: return ERROR_INVALID_NAME;
        case EACCES:
        case EPERM:
        case EISDIR: return ERROR_ACCESS_DENIED;
        case EROFS: return ERROR_WRITE_PROTECT;
        case EBUSY:
        case ETXTBSY:
        case EAGAIN: return ERROR_SHARING_VIOLATION;
        case EMFILE:
        case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
        case EIO: return ERROR_IO_DEVICE;
        case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
        // Unlisted errnos keep their number: errno 7 becomes 0x20000007.
        default: return kErrnoBase + uint32_t(err);
    }
}

std::u16string ErrorText(uint32_t code) {
    // The bounds exclude errno 0 and anything from 4096 up, which go to the message table instead.
    if (code > kErrnoBase && code < kErrnoBase + 4096) {
        char buf[256];
        // This strerror_r form may return its own static string rather than filling buf, so its
        // result is used, not buf.
        const char* s = ::strerror_r(int(code - kErrnoBase), buf, sizeof buf);
        return ui::FromUtf8(s) + u".";
    }
    return platform::profile::ErrorMessage(code);
}

}  // namespace platform::linux_
