// Writes made while a caller holds the lock reach the file together at the outermost UnLock,
// or not at all; files that cannot be read are reported, never overwritten.
#include <stdexcept>

#include "tests/inifile/IniFixture.h"

namespace inifile::testing {
namespace {

class WholeSaveTest : public IniTest {
protected:
    const std::u16string lockName = u"Global\\" + BuildLockName(path);
    const std::string before = "[Work]\nTime=45\n";
    void SetUp() override { store(before); }
    bool lockHeld() { return fp.namedLocksFake.heldDepth.count(lockName) != 0; }
};

TEST_F(WholeSaveTest, WritesUnderAHoldReachTheFileTogetherAtTheOutermostUnLock) {
    ini->Lock();
    ini->WriteInteger(u"Work", u"Time", 50);
    ini->WriteString(u"Work", u"Msg", u"m");
    ini->Lock();
    {
        // Another object of the same program on the file joins the hold.
        TSafeIniFile other(path);
        other.Lock();
        other.WriteBool(u"Param", u"LoopSound", true);
        other.UnLock();
    }
    ini->UnLock();
    EXPECT_EQ(stored(), before) << "the file changed before the outermost UnLock";
    EXPECT_EQ(ini->ReadInteger(u"Work", u"Time", 0), 50) << "reads see the pending writes";
    EXPECT_TRUE(ini->ReadBool(u"Param", u"LoopSound", false));
    ini->UnLock();
    EXPECT_EQ(stored(), "[Work]\nTime=50\nMsg=m\n[Param]\nLoopSound=1\n");
    EXPECT_EQ(files.commits, 1);
    EXPECT_FALSE(lockHeld());
    // A hold without a change does not touch the file.
    ini->Lock();
    ini->ReadInteger(u"Work", u"Time", 0);
    ini->WriteInteger(u"Work", u"Time", 50);
    ini->UnLock();
    EXPECT_EQ(files.commits, 1);
}

TEST_F(WholeSaveTest, FailedReplacementRaisesReleasesTheLockAndKeepsTheOldFile) {
    files.commitFault = [](const std::u16string&) { return platform::ERROR_DISK_FULL; };
    ini->Lock();
    ini->WriteInteger(u"Work", u"Time", 50);
    std::u16string msg = messageOf<ui::EIniFileException>([&] { ini->UnLock(); });
    EXPECT_EQ(u8(msg), u8(files.FormatMessage(platform::ERROR_DISK_FULL) +
                          u" -> Unable to write to " + path));
    EXPECT_EQ(stored(), before);
    EXPECT_FALSE(lockHeld());
    // Nothing of the failed hold is left pending for the next one.
    files.commitFault = nullptr;
    ini->Lock();
    EXPECT_EQ(ini->ReadInteger(u"Work", u"Time", 0), 45);
    ini->UnLock();
    EXPECT_EQ(stored(), before);
}

TEST_F(WholeSaveTest, HoldsLeftByAnErrorSaveNothing) {
    struct Case {
        const char* name;
        std::function<void(TSafeIniFile&)> leave;
    } cases[] = {
        {"an error passes a hold scope",
         [](TSafeIniFile& f) {
             try {
                 TSafeIniFile::THold hold(f);
                 f.WriteInteger(u"Work", u"Time", 1);
                 throw std::runtime_error("cut short");
             } catch (const std::runtime_error&) {
             }
         }},
        {"an inner level gives up",
         [](TSafeIniFile& f) {
             f.Lock();
             f.WriteInteger(u"Work", u"Time", 2);
             f.Lock();
             f.UnLockWithoutSaving();
             f.WriteInteger(u"Work", u"Time", 3);
             f.UnLock();
         }},
        {"the object goes while holding",
         [this](TSafeIniFile&) {
             TSafeIniFile f(path);
             f.Lock();
             f.WriteInteger(u"Work", u"Time", 4);
         }},
    };
    for (const auto& c : cases) {
        c.leave(*ini);
        EXPECT_EQ(stored(), before) << c.name;
        EXPECT_FALSE(lockHeld()) << c.name;
    }
    // Writes outside any hold still reach the file at once.
    ini->WriteInteger(u"Work", u"Time", 5);
    EXPECT_EQ(stored(), "[Work]\nTime=5\n");
}

TEST_F(WholeSaveTest, UnreadableFileIsReportedAndNeverWritten) {
    for (uint32_t code : {platform::ERROR_NOT_REGULAR_FILE, platform::ERROR_FILE_TOO_BIG,
                          platform::ERROR_ACCESS_DENIED}) {
        files.unreadable[path] = code;
        ini = std::make_unique<TSafeIniFile>(path);
        const std::u16string reason = files.FormatMessage(code);
        EXPECT_EQ(u8(messageOf<ui::EIniFileException>(
                      [&] { ini->ReadInteger(u"Work", u"Time", 0); })),
                  u8(u"TSafeIniFile.ReadString -> " + reason + u" -> Unable to read " + path));
        // Reported once: the later reads of the object give their defaults.
        EXPECT_EQ(ini->ReadInteger(u"Work", u"Time", 9), 9);
        EXPECT_EQ(ini->ReadColor(u"Work", u"BgColor", ui::clRed), ui::clRed);
        const uint64_t start = fp.loopFake.now();
        ini->Lock();
        EXPECT_THROW(ini->WriteInteger(u"Work", u"Time", 1), ui::EIniFileException);
        ini->UnLock();
        EXPECT_THROW(ini->WriteInteger(u"Work", u"Time", 1), ui::EIniFileException);
        if (code != platform::ERROR_ACCESS_DENIED) {
            EXPECT_EQ(fp.loopFake.now(), start) << code << ": a lasting fault was retried";
        }
        files.unreadable.clear();
        EXPECT_EQ(stored(), before);
    }
}

TEST_F(WholeSaveTest, BoundedLockNotHadStillMakesTheHoldOneReplacement) {
    fp.namedLocksFake.heldElsewhere = {lockName};
    {
        TSafeIniFile::THold hold(*ini, 10000);
        EXPECT_FALSE(hold.Locked());
        EXPECT_FALSE(ini->HasLock());
        ini->WriteInteger(u"Work", u"Time", 7);
        ini->WriteString(u"Work", u"Msg", u"m");
        EXPECT_EQ(stored(), before) << "a write passed the hold";
        EXPECT_EQ(ini->ReadInteger(u"Work", u"Time", 0), 7);
    }
    EXPECT_EQ(stored(), "[Work]\nTime=7\nMsg=m\n");
    EXPECT_EQ(files.commits, 1);
    // The object goes on without the lock and never waits for it again, held or not.
    const int waits = fp.namedLocksFake.waits;
    ini->Lock(10000);
    ini->WriteInteger(u"Work", u"Time", 8);
    ini->UnLock();
    ini->WriteInteger(u"Work", u"Time", 9);
    EXPECT_EQ(fp.namedLocksFake.waits, waits);
    EXPECT_EQ(fp.namedLocksFake.timedOut, 1);
    EXPECT_EQ(stored(), "[Work]\nTime=9\nMsg=m\n");
    EXPECT_EQ(files.commits, 3);
    // A hold that an error leaves saves nothing, with the lock or without it.
    try {
        TSafeIniFile::THold hold(*ini, 10000);
        ini->WriteInteger(u"Work", u"Time", 10);
        throw std::runtime_error("cut short");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(stored(), "[Work]\nTime=9\nMsg=m\n");
    // Once the holder lets go, a new object has the lock again.
    fp.namedLocksFake.heldElsewhere.clear();
    TSafeIniFile free(path);
    TSafeIniFile::THold hold(free, 10000);
    EXPECT_TRUE(hold.Locked());
    EXPECT_TRUE(lockHeld());
}

}  // namespace
}  // namespace inifile::testing
