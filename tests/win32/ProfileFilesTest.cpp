// Windows' own profile functions behind the seam: the shared table of cases runs against them
// (ProfileCasesTest.cpp); here what only this implementation does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/ProfileFiles.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Services.h"
#include "platform/win32/WideText.h"
#include "tests/inifile/ProfileCases.h"
#include "tests/win32/Win32Fixture.h"

std::unique_ptr<platform::ProfileFiles> profile_cases::MakeProfileFilesUnderTest() {
    return platform::win32::makeProfileFiles();
}

namespace {

using platform::win32::UniqueHandle;
using platform::win32::Wide;

std::string Bytes(const std::u16string& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A new file is UTF-16 from its first byte, so text outside the ANSI code page is kept; a file
// that exists keeps its encoding.
TEST(Win32ProfileFiles, NewFileIsUtf16AndOldFilesKeepTheirEncoding) {
    win32test::TempFolder tmp;
    auto profiles = platform::win32::makeProfileFiles();
    const std::u16string fresh = tmp.path() + u"/fresh.ini";
    ASSERT_TRUE(profiles->WritePrivateProfileString(u"Main", u"Message", u"Отдых!", fresh));
    EXPECT_EQ(Bytes(fresh).substr(0, 2), "\xFF\xFE");

    tmp.write(u"ascii.ini", "[Main]\r\nA=1\r\n");
    const std::u16string ascii = tmp.path() + u"/ascii.ini";
    ASSERT_TRUE(profiles->WritePrivateProfileString(u"Main", u"B", u"2", ascii));
    EXPECT_EQ(Bytes(ascii).substr(0, 6), "[Main]");
}

TEST(Win32ProfileFiles, RemovingFromAMissingFileCreatesNothing) {
    win32test::TempFolder tmp;
    auto profiles = platform::win32::makeProfileFiles();
    const std::u16string file = tmp.path() + u"/none.ini";
    profiles->WritePrivateProfileString(u"Main", u"Key", nullptr, file);
    profiles->WritePrivateProfileString(u"Main", nullptr, nullptr, file);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(file)));
}

// The entries of a folder, "." and ".." left out.
std::vector<std::u16string> Entries(const std::u16string& folder) {
    std::vector<std::u16string> names;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(folder)))
        names.push_back(e.path().filename().u16string());
    std::sort(names.begin(), names.end());
    return names;
}

UniqueHandle OpenShared(const std::u16string& path, DWORD share) {
    HANDLE h = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    return UniqueHandle(h == INVALID_HANDLE_VALUE ? nullptr : h);
}

// What stands at the settings path but cannot be read is reported by every read, refused by
// every write and never replaced: a settings file taken for missing would be saved over with
// the defaults.
TEST(Win32ProfileFiles, UnreadableSettingsPathIsReportedAndLeftAsItIs) {
    win32test::TempFolder tmp;
    const std::u16string file = tmp.path() + u"/tovra.ini";
    UniqueHandle holder;
    struct Case {
        const char* name;
        std::function<void()> make;
        uint32_t error;
    } cases[] = {
        {"folder", [&] { ASSERT_TRUE(::CreateDirectoryW(Wide(file).c_str(), nullptr)); },
         platform::ERROR_NOT_REGULAR_FILE},
        {"file over 64 MiB",
         [&] {
             tmp.write(u"tovra.ini", "[Main]\r\nKey=1\r\n");
             // Sparse: the length is set, no block written.
             UniqueHandle h(::CreateFileW(Wide(file).c_str(), GENERIC_WRITE, 0, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
             LARGE_INTEGER at;
             at.QuadPart = int64_t(platform::kMaxProfileFileSize) + 1;
             ASSERT_TRUE(::SetFilePointerEx(h.get(), at, nullptr, FILE_BEGIN));
             ASSERT_TRUE(::SetEndOfFile(h.get()));
         },
         platform::ERROR_FILE_TOO_BIG},
        {"file another program holds exclusively",
         [&] {
             tmp.write(u"tovra.ini", "[Main]\r\nKey=1\r\n");
             holder = OpenShared(file, 0);
             ASSERT_TRUE(holder);
         },
         platform::ERROR_SHARING_VIOLATION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        WIN32_FILE_ATTRIBUTE_DATA was{}, now{};
        ASSERT_TRUE(::GetFileAttributesExW(Wide(file).c_str(), GetFileExInfoStandard, &was));
        auto profiles = platform::win32::makeProfileFiles();
        char16_t buf[16] = {};
        EXPECT_EQ(profiles->GetPrivateProfileString(u"Main", u"Key", u"def", buf, 16, file), 3u);
        EXPECT_EQ(std::u16string(buf), u"def");
        EXPECT_EQ(profiles->GetLastError(), c.error);
        EXPECT_FALSE(profiles->WritePrivateProfileString(u"Main", u"Key", u"2", file));
        EXPECT_EQ(profiles->GetLastError(), c.error);
        profiles->BeginUpdate(file);
        EXPECT_FALSE(profiles->WritePrivateProfileString(u"Main", u"Key", u"3", file));
        EXPECT_EQ(profiles->GetLastError(), c.error);
        EXPECT_TRUE(profiles->EndUpdate(file, true));
        holder.reset();
        ASSERT_TRUE(::GetFileAttributesExW(Wide(file).c_str(), GetFileExInfoStandard, &now));
        EXPECT_EQ(now.dwFileAttributes, was.dwFileAttributes);
        EXPECT_EQ(now.nFileSizeLow, was.nFileSizeLow);
        EXPECT_EQ(now.ftLastWriteTime.dwLowDateTime, was.ftLastWriteTime.dwLowDateTime);
        EXPECT_EQ(Entries(tmp.path()), std::vector<std::u16string>{u"tovra.ini"});
        std::filesystem::remove_all(std::filesystem::path(Wide(file)));
    }
}

// Another program holding the file without sharing its deletion (an editor, a scanner) holds
// up the move of the copy over it: retried for a second, then given up with the system's
// reason, the old file whole and no copy left behind; released meanwhile, the move goes
// through.
TEST(Win32ProfileFiles, ReplacementHeldUpByAnotherProgramIsRetriedThenGivenUp) {
    win32test::TempFolder tmp;
    const std::u16string file = tmp.path() + u"/tovra.ini";
    tmp.write(u"tovra.ini", "[Main]\r\nKey=old\r\n");
    auto profiles = platform::win32::makeProfileFiles();
    UniqueHandle holder = OpenShared(file, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(holder);
    profiles->BeginUpdate(file);
    ASSERT_TRUE(profiles->WritePrivateProfileString(u"Main", u"Key", u"new", file));
    const DWORD start = ::GetTickCount();
    EXPECT_FALSE(profiles->EndUpdate(file, true));
    EXPECT_GE(::GetTickCount() - start, 1000u);
    const uint32_t e = profiles->GetLastError();
    EXPECT_TRUE(e == platform::ERROR_SHARING_VIOLATION || e == platform::ERROR_ACCESS_DENIED) << e;
    EXPECT_FALSE(profiles->FormatMessage(e).empty());
    EXPECT_EQ(Bytes(file), "[Main]\r\nKey=old\r\n");
    EXPECT_EQ(Entries(tmp.path()), std::vector<std::u16string>{u"tovra.ini"});

    profiles->BeginUpdate(file);
    ASSERT_TRUE(profiles->WritePrivateProfileString(u"Main", u"Key", u"newer", file));
    std::thread release([&] {
        ::Sleep(200);  // while the move is being retried, or before: it succeeds either way
        holder.reset();
    });
    EXPECT_TRUE(profiles->EndUpdate(file, true));
    release.join();
    char16_t buf[16] = {};
    profiles->GetPrivateProfileString(u"Main", u"Key", u"", buf, 16, file);
    EXPECT_EQ(std::u16string(buf), u"newer");
    EXPECT_EQ(Entries(tmp.path()), std::vector<std::u16string>{u"tovra.ini"});
}

// A writer killed during an update leaves its copy; the next update removes it once that
// writer's process is gone, and leaves the copies of live processes alone.
TEST(Win32ProfileFiles, CopiesOfWritersThatEndedAreRemoved) {
    // A process id no process has: ids are multiples of 4 far below this.
    const DWORD none = 0x3FFFFFF0;
    ASSERT_EQ(::OpenProcess(SYNCHRONIZE, FALSE, none), nullptr);
    // A process that has ended, its object kept alive by the handle held here.
    UniqueHandle ended = win32test::StartBeside(u"win32_lock_helper.exe", u"ended none probe");
    ASSERT_TRUE(ended);
    ASSERT_EQ(win32test::ExitCodeOf(ended.get(), 60000), 0);
    // A process that lives on until told to stop.
    const std::u16string events = win32test::UniqueName(u"tovra-copies");
    UniqueHandle ready(::CreateEventW(nullptr, TRUE, FALSE, Wide(events + u".ready").c_str()));
    UniqueHandle stop(::CreateEventW(nullptr, TRUE, FALSE, Wide(events + u".stop").c_str()));
    UniqueHandle live = win32test::StartBeside(
        u"win32_lock_helper.exe", u"\"" + win32test::UniqueName(u"tovra-live") + u"\" \"" +
                                      events + u"\" hold");
    ASSERT_TRUE(live);
    HANDLE both[] = {ready.get(), live.get()};
    ASSERT_EQ(::WaitForMultipleObjects(2, both, FALSE, 60000), WAIT_OBJECT_0);

    win32test::TempFolder tmp;
    const std::u16string file = tmp.path() + u"/tovra.ini";
    auto name = [](DWORD pid) {
        std::string n = "tovra.ini.~" + std::to_string(pid) + "-12.tmp";
        return std::u16string(n.begin(), n.end());
    };
    tmp.write(u"tovra.ini", "[Main]\r\nKey=1\r\n");
    tmp.write(name(none), "[Main]\r\nKey=half");
    tmp.write(name(::GetProcessId(ended.get())), "[Main]\r\nKey=half");
    tmp.write(name(::GetProcessId(live.get())), "a live writer's");
    tmp.write(name(::GetCurrentProcessId()), "another thread's");
    tmp.write(u"tovra.ini.~notes.tmp", "not a copy");
    auto profiles = platform::win32::makeProfileFiles();
    profiles->BeginUpdate(file);
    ASSERT_TRUE(profiles->WritePrivateProfileString(u"Main", u"Key", u"2", file));
    ASSERT_TRUE(profiles->EndUpdate(file, true));
    std::vector<std::u16string> expected{u"tovra.ini", name(::GetProcessId(live.get())),
                                         name(::GetCurrentProcessId()), u"tovra.ini.~notes.tmp"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(tmp.path()), expected);
    ::SetEvent(stop.get());
    EXPECT_EQ(win32test::ExitCodeOf(live.get(), 60000), 0);
}

}  // namespace
