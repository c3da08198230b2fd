// Windows' own profile functions behind the seam: the shared table of cases runs against them
// (ProfileCasesTest.cpp); here what only this implementation does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/win32/Services.h"
#include "tests/inifile/ProfileCases.h"
#include "tests/win32/Win32Fixture.h"

std::unique_ptr<platform::ProfileFiles> profile_cases::MakeProfileFilesUnderTest() {
    return platform::win32::makeProfileFiles();
}

namespace {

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

}  // namespace
