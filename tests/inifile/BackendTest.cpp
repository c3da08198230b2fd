// The settings file on the real Linux services: files in a temporary folder, locks shared
// with helper processes, writers killed at random moments.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "inifile/SafeIniFiles.h"
#include "platform/linux/LockPaths.h"
#include "platform/profile/ProfileText.h"
#include "tests/inifile/CrashValues.h"
#include "tests/inifile/SharedCounter.h"
#include "tests/inifile/RealServices.h"
#include "ui/Exceptions.h"
#include "ui/Text.h"

namespace inifile::testing {
namespace {

using namespace std::chrono_literals;

// These two helpers convert between the test's UTF-8 strings and the UTF-16 text the settings
// class takes.
std::string u8(const std::u16string& s) { return ui::ToUtf8(s); }
std::u16string u16(const std::string& s) { return ui::FromUtf8(s); }

// Returns the whole file as bytes; a file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Creates or truncates the file and writes it in binary mode, so "\r\n" and other bytes are stored
// exactly as given.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A child running the helper; killed and reaped when the test ends.
class Helper {
public:
    // The helper executable becomes argv[0]. The child replaces itself with execv and calls
    // _exit(127) if the exec fails, so it never goes on to run test code. FPid stays -1 if fork
    // fails.
    explicit Helper(std::vector<std::string> args) {
        args.insert(args.begin(), TOVRA_INI_HELPER);
        FPid = ::fork();
        if (FPid == 0) {
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    // A child that was not waited for is killed and reaped, so no helper outlives its test and
    // none is left as a zombie.
    ~Helper() {
        if (FPid > 0) {
            ::kill(FPid, SIGKILL);
            ::waitpid(FPid, nullptr, 0);
        }
    }
    // Returns the exit code, or 128 plus the signal number for a child ended by a signal; a
    // SIGKILL gives 137. FPid is reset so that the destructor does not signal a reaped pid.
    int wait() {
        int status = 0;
        ::waitpid(FPid, &status, 0);
        FPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Kills the child and reaps it; after this the destructor does nothing.
    void kill() {
        ::kill(FPid, SIGKILL);
        wait();
    }

private:
    pid_t FPid = -1;
};

// Polls every 2 ms until the file exists or the limit passes. Helpers create a ready file to
// signal they have reached their working state.
bool waitForFile(const std::string& path, std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (::access(path.c_str(), F_OK) != 0) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Each test gets a fresh temporary folder, with the runtime, home and config folders pointed
// inside it; TearDown puts the environment back and removes the folder.
class BackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tovra-ini-test-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        // mkdtemp has replaced the XXXXXX in tmpl with the unique name it created.
        dir = tmpl;
        ::mkdir((dir + "/run").c_str(), 0700);
        ::mkdir((dir + "/home").c_str(), 0700);
        // A private runtime folder: the per-user locks of this test live there.
        saveEnv("XDG_RUNTIME_DIR", dir + "/run");
        saveEnv("HOME", dir + "/home");
        saveEnv("XDG_CONFIG_HOME", dir + "/home/.config");
        // The locale is fixed so every run sees the same one.
        saveEnv("LANG", "C.UTF-8");
        file = dir + "/tovra.ini";
    }
    void TearDown() override {
        // Variables absent before the test are unset again, not left with the test's values.
        for (auto& [name, value] : FSaved)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        // The single quotes keep the path one shell word; mkdtemp names contain no quote.
        std::string cmd = "rm -rf '" + dir + "'";
        (void)!std::system(cmd.c_str());
    }
    // Records the old value, or its absence, before overriding, so TearDown can restore it.
    void saveEnv(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        FSaved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    void killWritersAtRandom(bool whole, int rounds);
    // Returns the folder's entries sorted and without "." and "..", so tests can show that no
    // temporary or lock file was left beside the settings.
    std::vector<std::string> folderEntries() {
        std::vector<std::string> r;
        if (auto* d = ::opendir(dir.c_str())) {
            while (auto* ent = ::readdir(d)) {
                std::string n = ent->d_name;
                if (n != "." && n != "..") r.push_back(n);
            }
            ::closedir(d);
        }
        std::sort(r.begin(), r.end());
        return r;
    }

    RealServicesPlatform platform;
    std::string dir, file;

private:
    // Each variable changed by saveEnv, paired with its previous value or nullopt if it was unset.
    std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

TEST_F(BackendTest, SettingsRoundTripThroughARealFile) {
    {
        TSafeIniFile ini(u16(file));
        EXPECT_TRUE(ini.HasLock());
        ini.WriteInteger(u"Work", u"Time", 45);
        ini.WriteWideString(u"Work", u"Msg", u"Work!");
        // A value of 70000 non-ASCII characters must come back whole.
        ini.WriteString(u"Work", u"Long", std::u16string(70000, u'ж'));
        ini.WriteColor(u"Rest", u"BgColor", ui::clMoneyGreen);
    }
    // A new file uses "\n" line ends, and WriteWideString stores the text encoded instead of as
    // raw characters.
    EXPECT_EQ(readFile(file).substr(0, 33), "[Work]\nTime=45\nMsg=57006F0072006B");
    TSafeIniFile ini(u16(file));
    EXPECT_EQ(ini.ReadInteger(u"Work", u"Time", 0), 45);
    EXPECT_EQ(ini.ReadWideString(u"Work", u"Msg", u""), u"Work!");
    EXPECT_EQ(ini.ReadString(u"Work", u"Long", u""), std::u16string(70000, u'ж'));
    EXPECT_EQ(ini.ReadColor(u"Rest", u"BgColor", 0), ui::clMoneyGreen);
    // Nothing but the settings file appears in the folder; the lock lives under the runtime
    // folder.
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"home", "run", "tovra.ini"}));
}

TEST_F(BackendTest, CrLfFilesWithCommentsKeepTheirLines) {
    // The file starts with a UTF-8 byte order mark, uses CRLF ends, and has a comment, a blank
    // line and a foreign section.
    writeFile(file, "\xEF\xBB\xBF; my notes\r\n[Work]\r\nTime=30\r\n\r\n[Mine]\r\nx = y\r\n");
    TSafeIniFile ini(u16(file));
    EXPECT_EQ(ini.ReadInteger(u"Work", u"Time", 0), 30);
    ini.WriteInteger(u"Work", u"Time", 50);
    ini.WriteBool(u"Work", u"Border", true);
    // Only the changed value is rewritten; the new key goes right after the section's last key and
    // before the blank line, and every other byte, the CRLF ends included, stays as it was.
    EXPECT_EQ(readFile(file),
              "\xEF\xBB\xBF; my notes\r\n[Work]\r\nTime=50\r\nBorder=1\r\n\r\n[Mine]\r\nx = y\r\n");
}

TEST_F(BackendTest, PermissionsAndLinksSurviveTheReplacement) {
    writeFile(file, "[A]\nk=1\n");
    ::chmod(file.c_str(), 0640);
    std::string target = dir + "/real.ini", link = dir + "/link.ini";
    writeFile(target, "[A]\nk=1\n");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    {
        // The plain file must keep its 0640 mode after being replaced, and the link must stay a
        // link while its target is updated.
        TSafeIniFile a(u16(file)), b(u16(link));
        a.WriteInteger(u"A", u"k", 2);
        b.WriteInteger(u"A", u"k", 3);
        // A whole save through the link replaces the target in the target's folder as well.
        TSafeIniFile::THold hold(b);
        b.WriteInteger(u"A", u"k", 4);
        b.WriteInteger(u"A", u"j", 5);
    }
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // The target holds the last values, with the new key appended to its section.
    EXPECT_EQ(readFile(target), "[A]\nk=4\nj=5\n");
    EXPECT_EQ(folderEntries(),
              (std::vector<std::string>{"home", "link.ini", "real.ini", "run", "tovra.ini"}));
}

// Each case fails its write with a system reason in the message. The missing folder and the
// overlong name fail at once, while a denied write is retried for at least a second first.
TEST_F(BackendTest, WriteFailuresReportTheSystemReason) {
    struct Case {
        std::string path;
        std::string reason;
        bool retried;
    } cases[] = {
        {dir + "/missing/tovra.ini", "The system cannot find the path specified.", false},
        {dir + "/" + std::string(300, 'n') + ".ini", "The file name is too long.", false},
        {dir + "/ro/tovra.ini", "Access is denied.", true},
    };
    ::mkdir((dir + "/ro").c_str(), 0500);
    for (const auto& c : cases) {
        if (c.retried && ::geteuid() == 0) continue;  // root writes anywhere
        TSafeIniFile ini(u16(c.path));
        auto start = std::chrono::steady_clock::now();
        try {
            ini.WriteInteger(u"Work", u"Time", 1);
            ADD_FAILURE() << "no error for " << c.path;
        } catch (const ui::EIniFileException& e) {
            // WriteInteger reports through WriteString, so the message names that method, then the
            // system reason, then the path.
            EXPECT_EQ(u8(e.Message()), "TSafeIniFile.WriteString -> " + c.reason +
                                           " -> Unable to write to " + c.path);
        }
        auto took = std::chrono::steady_clock::now() - start;
        if (c.retried)
            EXPECT_GE(took, 1000ms) << c.path;
        else
            EXPECT_LT(took, 500ms) << c.path;
        // A failed write keeps no value in the object: the read returns the default 7.
        EXPECT_EQ(ini.ReadInteger(u"Work", u"Time", 7), 7);
    }
    ::chmod((dir + "/ro").c_str(), 0700);
}

// Erasing inside a folder that does not exist throws, but erasing or deleting a key in a missing
// file in an existing folder does nothing and must not create the file.
TEST_F(BackendTest, ErasingInAMissingFolderFailsAndInAMissingFileDoesNot) {
    const std::string missing = dir + "/missing/tovra.ini";
    TSafeIniFile lost(u16(missing));
    try {
        lost.EraseSection(u"Work");
        ADD_FAILURE() << "no error";
    } catch (const ui::EIniFileException& e) {
        EXPECT_EQ(u8(e.Message()), "TSafeIniFile.EraseSection -> Unable to write to " + missing);
    }
    TSafeIniFile ini(u16(file));
    ini.EraseSection(u"Work");
    ini.DeleteKey(u"Work", u"Time");
    EXPECT_NE(::access(file.c_str(), F_OK), 0) << "a removal created the file";
}

TEST_F(BackendTest, ReadOnlySettingsFileStaysUntouched) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    writeFile(file, "[Work]\nTime=45\n");
    ::chmod(file.c_str(), 0444);
    TSafeIniFile ini(u16(file));
    // The write fails and the read-only file keeps its bytes.
    EXPECT_THROW(ini.WriteInteger(u"Work", u"Time", 1), ui::EIniFileException);
    EXPECT_EQ(readFile(file), "[Work]\nTime=45\n");
}

TEST_F(BackendTest, NamedLockIsRecursiveAcrossHandlesAndSerialisesThreads) {
    auto& locks = platform.namedLocks();
    bool existed = true;
    // dir starts with "/tmp/", five characters, so dropping them leaves a name unique to this test
    // run.
    auto a = locks.Create(u"Global\\tovra-test-" + u16(dir.substr(5)), &existed);
    ASSERT_TRUE(a);
    EXPECT_FALSE(existed);
    auto b = locks.Create(u"Global\\tovra-test-" + u16(dir.substr(5)), &existed);
    EXPECT_TRUE(existed);
    // The lock counts acquisitions per thread across handles, so the same thread waiting on a
    // second handle does not block.
    ASSERT_TRUE(a->Wait(platform::INFINITE));
    ASSERT_TRUE(b->Wait(platform::INFINITE));  // same thread, other handle: no deadlock
    std::atomic<bool> otherGot{false};
    std::thread t([&] {
        // From another thread a 50 ms wait must time out while the lock is held.
        EXPECT_FALSE(b->Wait(50));
        ASSERT_TRUE(b->Wait(platform::INFINITE));
        otherGot = true;
        b->Release();
    });
    std::this_thread::sleep_for(100ms);
    // After one release of the two acquisitions the lock is still held, so the other thread must
    // stay out.
    a->Release();
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(otherGot) << "one release of two let another thread in";
    b->Release();
    t.join();
    EXPECT_TRUE(otherGot);
}

TEST_F(BackendTest, PathsDifferingInCaseShareOneLock) {
    // The two paths differ only in case, so b's read must wait until a unlocks.
    TSafeIniFile a(u16(dir + "/App.ini")), b(u16(dir + "/app.ini"));
    a.Lock();
    std::atomic<bool> done{false};
    std::thread reader([&] {
        b.ReadString(u"S", u"K", u"");
        done = true;
    });
    std::this_thread::sleep_for(150ms);
    EXPECT_FALSE(done) << "the read did not wait for the lock";
    a.UnLock();
    reader.join();
    EXPECT_TRUE(done);
}

// Each increment is a read, add and write under the lock; 4 threads of 100 cycles must end at
// exactly 400.
TEST_F(BackendTest, ThreadsIncrementingThroughTheirOwnObjectsLoseNothing) {
    constexpr int kThreads = 4, kCycles = 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kCycles; ++i) inifile::testing::IncrementSharedCounter(u16(file));
        });
    for (auto& t : threads) t.join();
    TSafeIniFile ini(u16(file));
    EXPECT_EQ(ini.ReadInteger(u"Counter", u"Value", 0), kThreads * kCycles);
}

// Four helper processes and this one each add 150, so the total must be 5 * 150 = 750.
TEST_F(BackendTest, ProcessesIncrementingOneKeyEndWithTheExactTotal) {
    constexpr int kProcesses = 4, kCycles = 150;
    {
        std::vector<std::unique_ptr<Helper>> helpers;
        for (int p = 0; p < kProcesses; ++p)
            helpers.push_back(std::make_unique<Helper>(
                std::vector<std::string>{"increment", file, std::to_string(kCycles)}));
        // This process joins in, one fresh object per cycle as the helpers do.
        for (int i = 0; i < kCycles; ++i) inifile::testing::IncrementSharedCounter(u16(file));
        for (auto& h : helpers) EXPECT_EQ(h->wait(), 0);
    }
    TSafeIniFile ini(u16(file));
    EXPECT_EQ(ini.ReadInteger(u"Counter", u"Value", 0), (kProcesses + 1) * kCycles);
}

// The helper takes the lock and then writes the ready file; killing it must release the lock to
// the waiting writer.
TEST_F(BackendTest, AHolderKilledWhileHoldingTheLockBlocksNobody) {
    const std::string ready = dir + "/ready";
    Helper holder({"hold", file, ready});
    ASSERT_TRUE(waitForFile(ready, 10s));
    TSafeIniFile ini(u16(file));
    std::atomic<bool> done{false};
    std::thread writer([&] {
        ini.WriteInteger(u"Work", u"Time", 45);
        done = true;
    });
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(done) << "the lock of the other process did not hold";
    holder.kill();
    writer.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(ini.ReadInteger(u"Work", u"Time", 0), 45);
}

TEST_F(BackendTest, SingleInstanceCheckSeesOtherLiveProcessesOnly) {
    const std::u16string name = u"{BF1F3DE6-D3DF-4554-A223-D1F5AD7BB2B6}";
    // Runs the helper's exists command and returns the line it prints: "0\n" when no other process
    // holds the name, "1\n" when one does.
    auto existsElsewhere = [&] {
        std::string out;
        FILE* p = ::popen((std::string(TOVRA_INI_HELPER) + " exists '" + u8(name) + "'").c_str(), "r");
        char buf[16] = {};
        if (p && std::fgets(buf, sizeof buf, p)) out = buf;
        if (p) ::pclose(p);
        return out;
    };
    EXPECT_EQ(existsElsewhere(), "0\n");
    const std::string ready = dir + "/ready";
    {
        Helper first({"holdname", u8(name), ready});
        ASSERT_TRUE(waitForFile(ready, 10s));
        EXPECT_EQ(existsElsewhere(), "1\n");
        bool existed = false;
        // Create reports existed while the helper still holds the name.
        auto mine = platform.namedLocks().Create(name, &existed);
        ASSERT_TRUE(mine);
        EXPECT_TRUE(existed);
        first.kill();
    }
    bool existed = true;
    // Once the holder is killed, the name no longer counts as existing.
    auto again = platform.namedLocks().Create(name, &existed);
    ASSERT_TRUE(again);
    EXPECT_FALSE(existed) << "a dead process still counted";
    bool second = false;
    auto twice = platform.namedLocks().Create(name, &second);
    // A second Create in the same process reports existed, and the helper now sees this process
    // holding the name.
    EXPECT_TRUE(second);
    EXPECT_EQ(existsElsewhere(), "1\n");
}

// '/' and '%' are written as percent escapes, a name of only dots is changed so it cannot name the
// folder or its parent, and a long name is shortened to at most 200 bytes while staying distinct
// from other names and stable for the same name.
TEST(LockFileNames, EscapeSlashesAndShortenLongNames) {
    using platform::linux_::LockFileName;
    EXPECT_EQ(LockFileName(u"ini file lock mutex_tmp_a.ini"), "ini file lock mutex_tmp_a.ini.lock");
    EXPECT_EQ(LockFileName(u"a/b%c"), "a%2Fb%25c.lock");
    EXPECT_EQ(LockFileName(u".."), "%...lock");
    std::u16string longName(400, u'я');
    std::string f = LockFileName(longName);
    EXPECT_LE(f.size(), 200u);
    EXPECT_NE(f, LockFileName(longName + u"x"));
    EXPECT_EQ(f, LockFileName(longName));
}

// The settings lock can be taken only by those who can write the settings: in the user's
// private runtime folder for a file in the user's own folder, beside the file otherwise; it
// exists only while held and is never followed through a link.
TEST_F(BackendTest, SettingsLockBelongsToThoseWhoCanWriteTheFile) {
    // "Global" names no longer live in a folder every user can write.
    EXPECT_EQ(platform::linux_::LockFilePath(u"Global\\x"), dir + "/run/tovra-locks/x.lock");
    // Lists the paths of entries whose names contain ".lock" in the given folder.
    auto lockFiles = [](const std::string& folder) {
        std::vector<std::string> r;
        if (auto* d = ::opendir(folder.c_str())) {
            while (auto* e = ::readdir(d))
                if (std::string(e->d_name).find(".lock") != std::string::npos)
                    r.push_back(folder + "/" + e->d_name);
            ::closedir(d);
        }
        return r;
    };
    // The shared folder is world-writable with the sticky bit, like a common temporary folder.
    const std::string shared = dir + "/shared";
    ::mkdir(shared.c_str(), 0700);
    ::chmod(shared.c_str(), 01777);
    writeFile(shared + "/group.ini", "");
    ::chmod((shared + "/group.ini").c_str(), 0664);
    // A file under the test folder locks in the runtime folder with mode 0600. A new file in the
    // shared folder locks beside itself with 0600. A group-writable file gives a 0660 lock, so its
    // group can lock too.
    struct Case {
        std::string file, lockFolder;
        mode_t mode;
    } cases[] = {
        {file, dir + "/run/tovra-locks", 0600},
        {shared + "/tovra.ini", shared, 0600},
        {shared + "/group.ini", shared, 0660},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TSafeIniFile ini(u16(c.file));
        ini.Lock();
        auto held = lockFiles(c.lockFolder);
        ASSERT_EQ(held.size(), 1u);
        struct stat st;
        ASSERT_EQ(::lstat(held[0].c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        // The lock file is a regular file owned by the current user.
        EXPECT_EQ(st.st_uid, ::geteuid());
        ini.WriteInteger(u"Work", u"Time", 1);
        ini.UnLock();
        // The lock file is removed on unlock, so it exists only while held.
        EXPECT_TRUE(lockFiles(c.lockFolder).empty()) << "a lock file was left behind";
    }
    // Another user's link planted where the lock file goes is neither followed nor replaced.
    const std::string victim = dir + "/victim";
    writeFile(victim, "keep");
    // The link sits at the name the lock file of shared/tovra.ini would take.
    ASSERT_EQ(::symlink(victim.c_str(), (shared + "/.tovra.ini.lock").c_str()), 0);
    {
        TSafeIniFile ini(u16(shared + "/tovra.ini"));
        ini.WriteInteger(u"Work", u"Time", 2);
    }
    EXPECT_EQ(readFile(victim), "keep");
}

// Beside the file, the lock file's name is lower-cased as the lock name is: every letter, so
// that two programs spelling the path in different case meet at one lock.
TEST_F(BackendTest, LockFileBesideTheFileLowersEveryLetter) {
    const std::string shared = dir + "/shared";
    ::mkdir(shared.c_str(), 0700);
    ::chmod(shared.c_str(), 01777);
    struct Case {
        const char *upper, *lower;
    } cases[] = {
        {"TOVRA.INI", "tovra.ini"},
        {"\u0386\u0388\u038F.ini", "\u03AC\u03AD\u03CE.ini"},          // Greek with tonos
        {"\u0531\u0556 \uFF21.ini", "\u0561\u0586 \uFF41.ini"},          // Armenian, full-width
        {"\U00010400\u0130.ini", "\U00010428i.ini"},  // beyond the first plane, dotted I
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lower);
        mode_t mode = 0;
        const std::string upper = shared + "/" + c.upper, lower = shared + "/" + c.lower;
        // FileLockPath also fills in a mode; it is not checked here.
        const std::string lockOfUpper = platform::linux_::FileLockPath(
            u"Global\\" + BuildLockName(u16(upper)), upper, mode);
        // The lock beside the file is a hidden name, a dot then the lower-cased file name then
        // ".lock", and both spellings must give the same path.
        EXPECT_EQ(lockOfUpper, shared + "/." + c.lower + ".lock");
        EXPECT_EQ(platform::linux_::FileLockPath(u"Global\\" + BuildLockName(u16(lower)), lower,
                                                 mode),
                  lockOfUpper);
    }
}

TEST_F(BackendTest, LockFilesAreNeverFollowedThroughLinks) {
    std::string path = platform::linux_::LockFilePath(u"linked");
    ASSERT_FALSE(path.empty());
    std::string victim = dir + "/victim";
    writeFile(victim, "keep");
    ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0);
    // Create fails rather than open the lock path through the link, and the file the link points
    // to is not touched.
    EXPECT_EQ(platform.namedLocks().Create(u"linked", nullptr), nullptr);
    EXPECT_EQ(readFile(victim), "keep");
}

// Writers killed at random moments, `rounds` times: each key is whole, and with `whole` saves
// every key belongs to the one generation the file names.
void BackendTest::killWritersAtRandom(bool whole, int rounds) {
    // A fixed seed makes the sequence of kill moments repeat from run to run.
    std::mt19937 rng(12345);
    // The random moments count from the writer's first write, not from its exec, and span
    // twice the time one generation takes here: a slow start or slow writes (a sanitizer
    // build, a loaded machine) must not leave every kill before the first rename.
    const std::string ready = dir + "/home/writer-ready";
    std::vector<std::string> args{"writer", file, ready};
    if (whole) args.insert(args.end(), {"whole", "0"});
    // The old ready file is removed first, so the wait sees only the new writer's signal.
    auto startWriter = [&] {
        ::unlink(ready.c_str());
        auto writer = std::make_unique<Helper>(args);
        EXPECT_TRUE(waitForFile(ready, 10s));
        return writer;
    };
    // The window starts at 60 ms and grows to twice the time a first generation took: 45 ms
    // measured gives a 90 ms window, so kills land 5 to 94 ms after the writer is ready.
    int windowMs = 60, firstGen = 0;
    {
        auto writer = startWriter();
        const auto start = std::chrono::steady_clock::now();
        while (firstGen < 1 && std::chrono::steady_clock::now() - start < 10s) {
            std::this_thread::sleep_for(1ms);
            firstGen = TSafeIniFile(u16(file)).ReadInteger(u"Data", u"Generation", 0);
        }
        ASSERT_GE(firstGen, 1) << "a writer left alone never finished a generation";
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        windowMs = std::max(windowMs, int(2 * took.count()));
        writer->kill();
        // The generation the calibration writer left becomes the baseline for the rounds.
        firstGen = TSafeIniFile(u16(file)).ReadInteger(u"Data", u"Generation", 0);
    }
    int lastGen = firstGen, kills = 0, mixed = 0;
    for (int round = 0; round < rounds; ++round) {
        {
            auto writer = startWriter();
            std::this_thread::sleep_for(std::chrono::milliseconds(5 + rng() % windowMs));
            writer->kill();
            ++kills;
        }
        TSafeIniFile ini(u16(file));
        int gen = ini.ReadInteger(u"Data", u"Generation", 0);
        // Generations never go back, even when a writer dies mid-save.
        EXPECT_GE(gen, lastGen) << "the generation went back";
        for (int k = 0; k < kCrashKeys; ++k) {
            std::u16string v = ini.ReadString(u"Data", CrashKey(k), u"absent");
            int g = CrashGeneration(v, k);
            // Writing key by key, a kill may leave some keys already one generation ahead; with
            // whole saves every key must match the generation the file names.
            EXPECT_TRUE(g == gen || (!whole && g == gen + 1))
                << "round " << round << " key " << k << ": generation " << g << " with " << gen
                << " complete; " << v.size() << " characters";
            mixed += g != gen;
        }
        lastGen = gen;
    }
    EXPECT_EQ(kills, rounds);
    if (whole) EXPECT_EQ(mixed, 0);
    EXPECT_GT(lastGen, firstGen) << "the killed writers never finished one generation";
    // The new text is unnamed until the rename, so killed writers leave nothing behind (but
    // for a kill in the microseconds between naming and renaming).
    int leftovers = 0;
    for (const auto& e : folderEntries()) {
        // Temporary files start with ".tovra.ini.tmp-"; at most one may survive a kill.
        bool temp = e.rfind(".tovra.ini.tmp-", 0) == 0;
        leftovers += temp;
        EXPECT_TRUE(e == "home" || e == "run" || e == "tovra.ini" || temp) << e;
    }
    EXPECT_LE(leftovers, 1);
}

TEST_F(BackendTest, WritersKilledAtRandomMomentsNeverLeaveADamagedFile) {
    // Forty rounds of key-by-key writers.
    killWritersAtRandom(false, 40);
}

TEST_F(BackendTest, SavesKilledAtRandomMomentsLeaveOneWholeSave) {
    // Two hundred rounds of whole saves, none of which may leave mixed keys.
    killWritersAtRandom(true, 200);
}

// Two programs saving the same keys at once, watched by a reader that takes no lock: every
// state of the file it sees is one whole save of one of them.
TEST_F(BackendTest, TwoProgramsSavingAtOnceLeaveOneWholeSave) {
    const std::string ready1 = dir + "/home/ready1", ready2 = dir + "/home/ready2";
    // The last argument tags each writer; dividing the generation by 1000000 gives the tag, as the
    // expected set {1, 2} shows.
    Helper one({"writer", file, ready1, "whole", "1"});
    Helper two({"writer", file, ready2, "whole", "2"});
    ASSERT_TRUE(waitForFile(ready1, 10s));
    ASSERT_TRUE(waitForFile(ready2, 10s));
    std::set<int> writersSeen;
    int looks = 0;
    const auto until = std::chrono::steady_clock::now() + 20s;
    // Until both have saved a few times over each other (or the time is up).
    while (std::chrono::steady_clock::now() < until && (looks < 200 || writersSeen.size() < 2)) {
        // The file is read without any lock and parsed as text.
        platform::profile::IniText text(readFile(file));
        ++looks;
        auto generation = text.Value(u"Data", u"Generation");
        // A look before either writer has saved finds no generation and is skipped.
        if (!generation) continue;
        const int gen = std::stoi(u8(*generation));
        writersSeen.insert(gen / 1000000);
        for (int k = 0; k < kCrashKeys; ++k) {
            auto v = text.Value(u"Data", CrashKey(k));
            ASSERT_TRUE(v) << "look " << looks << ": key " << k << " missing";
            // Every key must match the generation, so each state seen is one whole save.
            ASSERT_EQ(CrashGeneration(*v, k), gen) << "look " << looks << ": key " << k;
        }
    }
    EXPECT_EQ(writersSeen, (std::set<int>{1, 2}));
}

// A pipe, a device, a folder or a file too large at the settings path: a read reports it at
// once instead of waiting on it or reading without end, and a save leaves it as it was.
TEST_F(BackendTest, SettingsPathThatIsNoReadableFileIsReportedAndLeftAlone) {
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* reason;
    } cases[] = {
        {"pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         "The file is not a regular file."},
        {"link to /dev/zero", [&] { ASSERT_EQ(::symlink("/dev/zero", file.c_str()), 0); },
         "The file is not a regular file."},
        {"folder", [&] { ASSERT_EQ(::mkdir(file.c_str(), 0700), 0); },
         "The file is not a regular file."},
        {"file over 64 MiB",
         [&] {
             writeFile(file, "[Work]\nTime=20\n");
             // One byte over 64 MiB is enough to cross the limit.
             ASSERT_EQ(::truncate(file.c_str(), (64 << 20) + 1), 0);  // sparse: no disk used
         },
         "The file is larger than 64 MiB."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        struct stat was;
        ASSERT_EQ(::lstat(file.c_str(), &was), 0);
        // In a child, so that a read that blocks or never ends fails the case instead of the
        // whole run.
        pid_t pid = ::fork();
        // The child exits 0 when the read threw with the expected text and the save threw as well;
        // 10, 11 and 12 mark the three failures.
        if (pid == 0) {
            TSafeIniFile ini(u16(file));
            int result = 0;
            try {
                ini.ReadInteger(u"Work", u"Time", 0);
                result = 10;
            } catch (const ui::EIniFileException& e) {
                if (u8(e.Message()) != std::string("TSafeIniFile.ReadString -> ") + c.reason +
                                           " -> Unable to read " + file)
                    result = 11;
            }
            try {
                TSafeIniFile::THold hold(ini);
                ini.WriteInteger(u"Work", u"Time", 33);
                // 12 is recorded only if the save got through and no earlier failure was set.
                result = result ? result : 12;
            } catch (const ui::EIniFileException&) {
            }
            ::_exit(result);
        }
        ASSERT_GT(pid, 0);
        int status = -1;
        const auto until = std::chrono::steady_clock::now() + 10s;
        // Polls the child without blocking; after 10 s it is killed and the case fails.
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                ADD_FAILURE() << "the read blocked or did not end";
                break;
            }
            std::this_thread::sleep_for(2ms);
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "child status " << status << " (10: no error, 11: wrong text, 12: saved)";
        struct stat now;
        ASSERT_EQ(::lstat(file.c_str(), &now), 0);
        // The same inode, mode, size and modification time show the path was neither replaced nor
        // written.
        EXPECT_EQ(now.st_ino, was.st_ino);
        EXPECT_EQ(now.st_mode, was.st_mode);
        EXPECT_EQ(now.st_size, was.st_size);
        EXPECT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
        // rm -rf is used because the path may now be a folder, and it clears it for the next case.
        std::string cmd = "rm -rf '" + file + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
}

// A lock that another process keeps: a bounded wait gives up in its time, and the object
// then works without the lock, its hold still one replacement.
TEST_F(BackendTest, LockKeptByAnotherProcessIsGivenUpAfterTheBoundedWait) {
    const std::string ready = dir + "/ready";
    Helper holder({"hold", file, ready});
    ASSERT_TRUE(waitForFile(ready, 10s));
    TSafeIniFile ini(u16(file));
    const auto start = std::chrono::steady_clock::now();
    // The bounded lock gives up after its 300 ms, well under five seconds, and the object keeps
    // working without the lock.
    EXPECT_FALSE(ini.Lock(300));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 5s);
    EXPECT_FALSE(ini.HasLock());
    ini.WriteInteger(u"Work", u"Time", 45);
    ini.WriteInteger(u"Rest", u"Time", 15);
    // Both writes are held in the object, so the file does not exist yet.
    EXPECT_FALSE(std::ifstream(file).good()) << "a write passed the hold";
    // A read returns the held value before anything is saved.
    EXPECT_EQ(ini.ReadInteger(u"Work", u"Time", 0), 45);
    ini.UnLock();
    // UnLock saves both held writes in one replacement.
    EXPECT_EQ(readFile(file), "[Work]\nTime=45\n[Rest]\nTime=15\n");
}

}  // namespace
}  // namespace inifile::testing
