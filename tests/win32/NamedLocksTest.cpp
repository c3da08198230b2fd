// Named locks are Windows mutexes shared by processes: the single-instance check and the
// settings lock rely on "already existed", on waiting for another process, and on getting a
// lock whose holder died.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/win32/Services.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Api.h"
#include "tests/win32/Win32Fixture.h"

using platform::win32::UniqueHandle;
using platform::win32::Wide;

namespace {

class Win32NamedLocks : public ::testing::Test {
protected:
    // A second process holding `lockName` until stop() (mode "hold") or ending while it
    // holds it ("die"); returns once it holds the lock.
    void startHolder(const std::u16string& lockName, const wchar_t* mode) {
        std::u16string events = win32test::UniqueName(u"tovra-test-events");
        ready.reset(::CreateEventW(nullptr, TRUE, FALSE, Wide(events + u".ready").c_str()));
        stopEvent.reset(::CreateEventW(nullptr, TRUE, FALSE, Wide(events + u".stop").c_str()));
        ASSERT_TRUE(ready && stopEvent);
        helper = win32test::StartBeside(u"win32_lock_helper.exe",
                                        u"\"" + lockName + u"\" \"" + events + u"\" " +
                                            platform::win32::Utf16(mode));
        ASSERT_TRUE(helper);
        HANDLE both[] = {ready.get(), helper.get()};
        ASSERT_EQ(::WaitForMultipleObjects(2, both, FALSE, 60000), WAIT_OBJECT_0)
            << "the helper ended or never took the lock";
    }
    void stop() { ::SetEvent(stopEvent.get()); }

    std::unique_ptr<platform::NamedLocks> locks = platform::win32::makeNamedLocks();
    UniqueHandle ready, stopEvent, helper;
};

TEST_F(Win32NamedLocks, SecondProcessFindsTheLockAlreadyThere) {
    const std::u16string name = win32test::UniqueName(u"{tovra single instance}");
    auto probe = [&] {
        auto child = win32test::StartBeside(u"win32_lock_helper.exe",
                                            u"\"" + name + u"\" none probe");
        return child ? win32test::ExitCodeOf(child.get(), 60000) : -2;
    };
    bool existed = true;
    auto first = locks->Create(name, &existed);
    ASSERT_TRUE(first);
    EXPECT_FALSE(existed);
    EXPECT_EQ(probe(), 3);  // refused while this process holds the name open
    first.reset();
    EXPECT_EQ(probe(), 0);  // and free again once it closed it
}

TEST_F(Win32NamedLocks, ExistenceIsSeenAcrossProcesses) {
    const std::u16string name = win32test::UniqueName(u"tovra instance");
    startHolder(name, L"hold");
    bool existed = false;
    auto mine = locks->Create(name, &existed);
    ASSERT_TRUE(mine);
    EXPECT_TRUE(existed);
    stop();
    EXPECT_EQ(win32test::ExitCodeOf(helper.get(), 60000), 0);  // it was first
}

TEST_F(Win32NamedLocks, WaitBlocksWhileAnotherProcessHoldsTheLock) {
    const std::u16string name = win32test::UniqueName(u"ini file lock mutexc__users_a_tovra.ini");
    startHolder(name, L"hold");
    auto mine = locks->Create(name, nullptr);
    ASSERT_TRUE(mine);
    EXPECT_FALSE(mine->Wait(0));
    stop();
    ASSERT_TRUE(mine->Wait(60000));
    // Recursive for the owner; every level needs its release.
    ASSERT_TRUE(mine->Wait(0));
    mine->Release();
    mine->Release();
    mine->Release();  // owns nothing more: no effect
}

TEST_F(Win32NamedLocks, LockOfADeadHolderPassesToTheNextWaiter) {
    const std::u16string name = win32test::UniqueName(u"tovra abandoned");
    auto mine = locks->Create(name, nullptr);
    ASSERT_TRUE(mine);
    startHolder(name, L"die");
    EXPECT_EQ(win32test::ExitCodeOf(helper.get(), 60000), 3);
    EXPECT_TRUE(mine->Wait(60000));
    mine->Release();
}

TEST_F(Win32NamedLocks, DroppedHandleReleasesWhatItHeld) {
    const std::u16string name = win32test::UniqueName(u"tovra dropped");
    auto other = locks->Create(name, nullptr);
    {
        auto held = locks->Create(name, nullptr);
        ASSERT_TRUE(held->Wait(0));
        ASSERT_TRUE(held->Wait(0));
    }
    // Not abandoned, released: a wait from another thread gets it at once.
    DWORD r = WAIT_FAILED;
    std::thread t([&] {
        UniqueHandle h(::OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, Wide(name).c_str()));
        r = ::WaitForSingleObject(h.get(), 0);
        ::ReleaseMutex(h.get());
    });
    t.join();
    EXPECT_EQ(r, WAIT_OBJECT_0);
}

TEST_F(Win32NamedLocks, EveryAccountMayUseTheLock) {
    const std::u16string name = win32test::UniqueName(u"tovra open to all");
    auto lock = locks->Create(name, nullptr);
    ASSERT_TRUE(lock);
    UniqueHandle h(::OpenMutexW(READ_CONTROL, FALSE, Wide(name).c_str()));
    ASSERT_TRUE(h);
    DWORD needed = 0;
    ::GetKernelObjectSecurity(h.get(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    std::vector<uint8_t> sd(needed ? needed : 1);
    ASSERT_TRUE(::GetKernelObjectSecurity(h.get(), DACL_SECURITY_INFORMATION, sd.data(),
                                          DWORD(sd.size()), &needed));
    BOOL present = FALSE, defaulted = TRUE;
    PACL dacl = reinterpret_cast<PACL>(1);
    ASSERT_TRUE(::GetSecurityDescriptorDacl(sd.data(), &present, &dacl, &defaulted));
    // A present but null access list: no account is refused (no list at all would mean the
    // creator's default one).
    EXPECT_TRUE(present);
    EXPECT_EQ(dacl, nullptr);
}

}  // namespace
