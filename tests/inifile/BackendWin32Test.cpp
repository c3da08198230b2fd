// The settings file on the real Windows services under Wine: files in a temporary folder, the
// lock shared with helper processes, writers ended by TerminateProcess at random moments.
#include "platform/win32/Win32Api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "inifile/SafeIniFiles.h"
#include "tests/inifile/CrashValues.h"
#include "tests/inifile/RealServicesWin32.h"
#include "tests/inifile/SharedCounter.h"
#include "ui/Text.h"

namespace inifile::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::u16string u16(const std::string& s) { return ui::FromUtf8(s); }

// A child running the helper beside this test; ended and waited for when the test ends.
class Helper {
public:
    explicit Helper(const std::vector<std::string>& args) {
        std::wstring exe = fs::path(helperPath()).wstring();
        std::wstring cmd = L"\"" + exe + L"\"";
        for (const auto& a : args) cmd += L" \"" + fs::path(a).wstring() + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (::CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &si, &pi)) {
            ::CloseHandle(pi.hThread);
            FProcess = pi.hProcess;
        }
    }
    ~Helper() {
        if (FProcess) kill();
    }
    bool started() const { return FProcess != nullptr; }
    int wait() {
        ::WaitForSingleObject(FProcess, platform::INFINITE);
        DWORD code = 0;
        ::GetExitCodeProcess(FProcess, &code);
        ::CloseHandle(FProcess);
        FProcess = nullptr;
        return int(code);
    }
    void kill() {
        ::TerminateProcess(FProcess, 137);
        wait();
    }

private:
    static std::string helperPath() {
        wchar_t self[MAX_PATH + 1];
        DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
        return (fs::path(std::wstring(self, n)).parent_path() / "tovra_ini_helper.exe").string();
    }
    HANDLE FProcess = nullptr;
};

bool waitForFile(const fs::path& path, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!fs::exists(path)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

class BackendWin32Test : public ::testing::Test {
protected:
    void SetUp() override {
        // ASCII only: the helper takes its paths as plain arguments.
        static int counter = 0;
        dir = fs::temp_directory_path() / ("tovra-ini-" + std::to_string(::GetCurrentProcessId()) +
                                           "-" + std::to_string(++counter));
        fs::create_directories(dir);
        file = (dir / "tovra.ini").generic_string();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> r;
        for (const auto& e : fs::directory_iterator(dir)) r.push_back(e.path().filename().string());
        std::sort(r.begin(), r.end());
        return r;
    }

    RealServicesPlatform platform;
    fs::path dir;
    std::string file;
};

TEST_F(BackendWin32Test, ProcessesIncrementingOneKeyEndWithTheExactTotal) {
    constexpr int kProcesses = 2, kCycles = 60;
    {
        std::vector<std::unique_ptr<Helper>> helpers;
        for (int p = 0; p < kProcesses; ++p)
            helpers.push_back(std::make_unique<Helper>(
                std::vector<std::string>{"increment", file, std::to_string(kCycles)}));
        // This process joins in, one fresh object per cycle as the helpers do.
        for (int i = 0; i < kCycles; ++i) IncrementSharedCounter(u16(file));
        for (auto& h : helpers) {
            ASSERT_TRUE(h->started());
            EXPECT_EQ(h->wait(), 0);
        }
    }
    TSafeIniFile ini(u16(file));
    EXPECT_EQ(ini.ReadInteger(u"Counter", u"Value", 0), (kProcesses + 1) * kCycles);
}

// A lock another process holds: a read waits for it until that process ends; a bounded wait
// gives up in its time, and the object then works without the lock, its writes still held
// until the UnLock that the failed wait still asks for.
TEST_F(BackendWin32Test, LockHeldByAnotherProcessIsWaitedForOrGivenUpAfterTheBoundedWait) {
    const fs::path ready = dir / "ready";
    {
        Helper holder({"hold", file, ready.string()});
        ASSERT_TRUE(waitForFile(ready, 60s));
        TSafeIniFile ini(u16(file));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(ini.Lock(300));
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, 290ms);  // the system's wait counts in ticks of up to 16 ms
        EXPECT_LT(took, 5s);
        EXPECT_FALSE(ini.HasLock());
        ini.WriteInteger(u"Work", u"Time", 45);
        EXPECT_EQ(ini.ReadInteger(u"Work", u"Time", 0), 45);
        ini.UnLock();  // the hold begun by the failed wait ends: its writes reach the file
    }
    EXPECT_EQ(TSafeIniFile(u16(file)).ReadInteger(u"Work", u"Time", 0), 45);
    fs::remove(ready);
    Helper holder({"hold", file, ready.string()});
    ASSERT_TRUE(waitForFile(ready, 60s));
    TSafeIniFile ini(u16(file), true);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        ini.WriteInteger(u"Work", u"Time", 50);
        done = true;
    });
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(done) << "the lock of the other process did not hold";
    holder.kill();  // an abandoned lock passes to the waiter
    writer.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(ini.ReadInteger(u"Work", u"Time", 0), 50);
}

// Writers saving the whole set of keys under the lock, ended at random moments: every file
// left is one whole save, and the copies of ended writers do not pile up.
TEST_F(BackendWin32Test, SavesKilledAtRandomMomentsLeaveOneWholeSave) {
    // Half the rounds of the Linux test: a round (a process started under Wine, a save, a
    // kill) takes 0.1 s on an idle machine and 0.3 s on a loaded one.
    constexpr int kRounds = 100;
    std::mt19937 rng(12345);
    const fs::path ready = dir.parent_path() / (dir.filename().string() + "-writer-ready");
    auto startWriter = [&] {
        fs::remove(ready);
        auto writer =
            std::make_unique<Helper>(std::vector<std::string>{"writer", file, ready.string(),
                                                              "whole", "0"});
        EXPECT_TRUE(waitForFile(ready, 60s));
        return writer;
    };
    // The random moments span twice the time one save takes here, counted from the writer's
    // first write.
    int windowMs = 60, firstGen = 0;
    {
        auto writer = startWriter();
        const auto start = std::chrono::steady_clock::now();
        while (firstGen < 1 && std::chrono::steady_clock::now() - start < 60s) {
            std::this_thread::sleep_for(1ms);
            firstGen = TSafeIniFile(u16(file)).ReadInteger(u"Data", u"Generation", 0);
        }
        ASSERT_GE(firstGen, 1) << "a writer left alone never finished a save";
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        windowMs = std::max(windowMs, int(2 * took.count()));
        writer->kill();
        firstGen = TSafeIniFile(u16(file)).ReadInteger(u"Data", u"Generation", 0);
    }
    int lastGen = firstGen, mixed = 0, midSave = 0;
    for (int round = 0; round < kRounds; ++round) {
        {
            auto writer = startWriter();
            std::this_thread::sleep_for(std::chrono::milliseconds(5 + rng() % windowMs));
            writer->kill();
        }
        // The writer's copy is still there: it was ended in the middle of a save.
        for (const auto& e : folderEntries()) midSave += e.rfind("tovra.ini.~", 0) == 0;
        TSafeIniFile ini(u16(file));
        int gen = ini.ReadInteger(u"Data", u"Generation", 0);
        EXPECT_GE(gen, lastGen) << "the generation went back";
        for (int k = 0; k < kCrashKeys; ++k) {
            int g = CrashGeneration(ini.ReadString(u"Data", CrashKey(k), u"absent"), k);
            EXPECT_EQ(g, gen) << "round " << round << " key " << k;
            mixed += g != gen;
        }
        lastGen = gen;
    }
    EXPECT_EQ(mixed, 0);
    EXPECT_GT(midSave, 0) << "no writer was ended in the middle of a save";
    EXPECT_GT(lastGen, firstGen) << "the killed writers never finished one save";
    fs::remove(ready);
    // A writer removes the copies of those ended before it; one killed before its first write
    // had no chance to, so a save from here must leave none at all.
    {
        TSafeIniFile ini(u16(file));
        TSafeIniFile::THold hold(ini);
        ini.WriteInteger(u"Data", u"Generation", lastGen + 1);
    }
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"tovra.ini"});
}

}  // namespace
}  // namespace inifile::testing
