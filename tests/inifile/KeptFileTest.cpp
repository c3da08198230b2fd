// The parsed file that the Linux profile layer keeps between reads: parsed once while the file
// stays the same, parsed again at the first read after any change, whatever its times say.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "inifile/SafeIniFiles.h"
#include "platform/linux/Services.h"
#include "tests/inifile/RealServices.h"
#include "ui/Text.h"

namespace inifile::testing {
namespace {

using platform::linux_::ProfileFileParses;

constexpr int kKeys = 18;  // as many as a save of the program's settings

std::u16string key(int i) { return u"Key" + ui::FromUtf8(std::to_string(i)); }

// Where the file's modification time is put after each write: the times a file system with
// coarse or foreign clocks gives a file that was just changed.
enum class Stamp { Now, Ahead, Back };

class KeptFileTest : public ::testing::TestWithParam<Stamp> {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tovra-kept-test-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ::mkdir((dir + "/run").c_str(), 0700);
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) oldRuntime = old;
        ::setenv("XDG_RUNTIME_DIR", (dir + "/run").c_str(), 1);
        file = dir + "/tovra.ini";
        std::string text = "[Data]\n";
        for (int i = 0; i < kKeys; ++i) text += "Key" + std::to_string(i) + "=11\n";
        std::ofstream(file, std::ios::binary) << text;
        stamp();
    }
    void TearDown() override {
        oldRuntime.empty() ? ::unsetenv("XDG_RUNTIME_DIR")
                           : ::setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
        std::string cmd = "rm -rf '" + dir + "'";
        (void)!std::system(cmd.c_str());
    }
    // The modification time the file keeps through every change of this test.
    void stamp() {
        timespec now;
        ::clock_gettime(CLOCK_REALTIME, &now);
        const time_t shift = GetParam() == Stamp::Ahead ? 3600 : GetParam() == Stamp::Back ? -3600 : 0;
        // Whole seconds, as FAT and some network shares keep them.
        mtime = {now.tv_sec + shift, 0};
        timespec times[2] = {{0, UTIME_OMIT}, mtime};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    }
    // Another process overwrites the first value in place: same size, same modification time.
    void changeElsewhere(const char* value) {
        pid_t pid = ::fork();
        if (pid == 0) {
            int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
            bool ok = fd >= 0 && ::pwrite(fd, value, 2, 12) == 2;
            timespec times[2] = {{0, UTIME_OMIT}, mtime};
            ok = ok && ::futimens(fd, times) == 0;
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        struct stat st;
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        ASSERT_EQ(st.st_mtim.tv_sec, mtime.tv_sec);
        ASSERT_EQ(st.st_mtim.tv_nsec, 0);
    }

    RealServicesPlatform platform;
    std::string dir, file, oldRuntime;
    timespec mtime{};
};

TEST_P(KeptFileTest, ALoadOfEveryKeyParsesTheFileOnce) {
    TSafeIniFile ini(ui::FromUtf8(file));
    {
        // The program's load: every key under one hold.
        const uint64_t before = ProfileFileParses();
        TSafeIniFile::THold hold(ini);
        for (int i = 0; i < kKeys; ++i) EXPECT_EQ(ini.ReadInteger(u"Data", key(i), 0), 11);
        EXPECT_EQ(ProfileFileParses() - before, 1u);
    }
    // Key by key without a hold: the kept text serves while the file is the same.
    const uint64_t before = ProfileFileParses();
    for (int i = 0; i < kKeys; ++i) EXPECT_EQ(ini.ReadInteger(u"Data", key(i), 0), 11);
    EXPECT_EQ(ProfileFileParses() - before, 0u);
}

TEST_P(KeptFileTest, ALongLivedObjectSeesAnotherProcesssChangeAtTheNextRead) {
    TSafeIniFile ini(ui::FromUtf8(file));
    EXPECT_EQ(ini.ReadInteger(u"Data", key(0), 0), 11);
    for (const char* value : {"22", "33", "11"}) {
        changeElsewhere(value);
        EXPECT_EQ(ini.ReadInteger(u"Data", key(0), 0), std::atoi(value));
        const uint64_t before = ProfileFileParses();
        EXPECT_EQ(ini.ReadInteger(u"Data", key(1), 0), 11);
        EXPECT_EQ(ini.ReadInteger(u"Data", key(0), 0), std::atoi(value));
        EXPECT_EQ(ProfileFileParses(), before) << "an unchanged file was parsed again";
    }
    // A save of this object starts from what the other process left.
    changeElsewhere("44");
    {
        TSafeIniFile::THold hold(ini);
        ini.WriteInteger(u"Data", key(1), 55);
    }
    TSafeIniFile other(ui::FromUtf8(file));
    EXPECT_EQ(other.ReadInteger(u"Data", key(0), 0), 44);
    EXPECT_EQ(other.ReadInteger(u"Data", key(1), 0), 55);
}

INSTANTIATE_TEST_SUITE_P(FileTimes, KeptFileTest,
                         ::testing::Values(Stamp::Now, Stamp::Ahead, Stamp::Back),
                         [](const ::testing::TestParamInfo<Stamp>& p) {
                             return p.param == Stamp::Now     ? "StampedNow"
                                    : p.param == Stamp::Ahead ? "StampedAheadOfTheClock"
                                                              : "StampedAnHourBack";
                         });

}  // namespace
}  // namespace inifile::testing
