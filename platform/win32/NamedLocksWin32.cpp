// Named locks as Windows mutexes: machine-wide by name, recursive for the owning thread, and
// handed to the next waiter when a holder ends without releasing (an abandoned wait).
#include <cstdint>

#include "platform/win32/Handles.h"
#include "platform/win32/Services.h"
#include "platform/win32/SystemErrors.h"
#include "platform/win32/WideText.h"

namespace platform::win32 {
namespace {

class Win32NamedLock : public NamedLock {
public:
    explicit Win32NamedLock(UniqueHandle h) : FHandle(std::move(h)) {}
    ~Win32NamedLock() override {
        // A handle closed while owned would leave the mutex abandoned for the next waiter.
        while (FHeld > 0 && ::ReleaseMutex(FHandle.get())) --FHeld;
    }
    bool Wait(uint32_t timeoutMs) override {
        DWORD r = ::WaitForSingleObject(FHandle.get(), timeoutMs);
        if (r == WAIT_FAILED) {
            // The caller may ask the system why; nothing below may overwrite the reason.
            const DWORD e = ::GetLastError();
            ::SetLastError(e);
            return false;
        }
        if (r != WAIT_OBJECT_0 && r != WAIT_ABANDONED) return false;
        ++FHeld;
        return true;
    }
    void Release() override {
        if (::ReleaseMutex(FHandle.get()) && FHeld > 0) --FHeld;
    }

private:
    UniqueHandle FHandle;
    int FHeld = 0;  // levels taken through this handle
};

class Win32NamedLocks : public NamedLocks {
public:
    std::unique_ptr<NamedLock> Create(const std::u16string& name, bool* alreadyExisted) override {
        // A present but null access list (a NULL DACL, not an empty one, which would refuse
        // everyone): every account may open and use the lock, so a program of another user (or
        // elevated) never finds it locked against it.
        SECURITY_DESCRIPTOR sd;
        if (!::InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION))
            RaiseSystemError(u"Error InitializeSecurityDescriptor", ::GetLastError());
        if (!::SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE))
            RaiseSystemError(u"Error SetSecurityDescriptorDacl", ::GetLastError());
        SECURITY_ATTRIBUTES sa{sizeof(sa), &sd, FALSE};
        UniqueHandle h(::CreateMutexW(&sa, FALSE, Wide(name).c_str()));
        DWORD err = ::GetLastError();  // read at once: ERROR_ALREADY_EXISTS on success too
        if (!h) return nullptr;
        if (alreadyExisted) *alreadyExisted = err == ERROR_ALREADY_EXISTS;
        return std::make_unique<Win32NamedLock>(std::move(h));
    }
};

}  // namespace

std::unique_ptr<NamedLocks> makeNamedLocks() { return std::make_unique<Win32NamedLocks>(); }

}  // namespace platform::win32
