// The profile-file contract on a real file system: reads with their trimming, quote and buffer
// rules, the list forms, writes that create, replace and remove, Unicode text, and failures
// with their last-error code. Files live in a fresh temporary folder per case.
//
// Where the profile functions of Wine 8 (which the Windows layer calls) and the Linux layer
// differ, measured on files the program did not write itself; the cases below hold only what
// both do alike, and the program relies on nothing else:
// - Encoding. Wine creates a file in the ANSI code page and reads a file without a byte-order
//   mark in it; Linux reads and writes UTF-8. The Windows layer creates the file as UTF-16 with
//   a mark, which Windows documents as kept, so text outside the code page survives.
// - A write rewrites the whole file in Wine: every line becomes "key=value", blanks around '='
//   and empty lines are dropped, LF becomes CR LF. Linux keeps every line it does not change
//   byte for byte, and the file's own line end. Values read back the same either way.
// - Line breaks in a value or '=' in a key are written as they are by Wine, which breaks the
//   file's structure; both layers refuse them with ERROR_INVALID_PARAMETER first.
// - "; x=1" inside a section is key "; x" for a Wine read, a comment for Linux; a line
//   "[x=1" is key "[x" for Wine, a section header for Linux. The program writes no key that
//   starts with ';' or '[' (refused like the above).
// - Sections that differ only in case: Wine lists each header, Linux the first one. Reads take
//   the first section of a name on both. Keys before the first section are section "" in Wine
//   and nowhere on Linux; the program never uses an empty section name.
// - A read of a missing file sets the system's last error to ERROR_FILE_NOT_FOUND in Wine; both
//   layers answer 0 for it, so that the program tells "not there" from "cannot be read".
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/inifile/ProfileCases.h"

namespace profile_cases {
namespace {

namespace fs = std::filesystem;

// One call. Reads: `value` is the default, `size` the buffer, `expect` the buffer up to the
// returned count (NULs of the list forms included), `result` the count. Writes: `result` 1
// for success, 0 for failure, and then `error` is the last-error code. An update's end is
// expected to succeed.
struct Step {
    // 'R' read, 'W' write, 'O' read through a second, independent user of the file,
    // 'B' begin an update, 'E' end it with its writes, 'X' end it dropping them
    char op;
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
    uint32_t size = 0;
    std::u16string expect = {};
    uint32_t result = 0;
    uint32_t error = 0;
};

struct Case {
    const char* name;
    const char* initial;  // file bytes before the case; null: no file
    std::vector<Step> steps;
    const char16_t* file = u"tovra.ini";  // in the case's folder
};

using namespace std::string_literals;

const char kSample[] =
    "; comment line\r\n"
    "[Main]\r\n"
    "Plain=value\r\n"
    "  Padded  =   spaced out   \r\n"
    "Double=\"quoted \"\r\n"
    "Single='x'\r\n"
    "Mixed=\"a'\r\n"
    "Lone=\"\r\n"
    "Empty=\r\n"
    "\r\n"
    "[Second]\r\n"
    "Key=2\r\n";

const Case kCases[] = {
    {"MissingFileGivesTheDefault",
     nullptr,
     {{'R', u"Main", u"Plain", u"fallback  ", 100, u"fallback", 8},
      {'R', u"Main", u"Plain", nullptr, 100, u"", 0}}},
    {"ValuesAreTrimmedAndLoseOnePairOfMatchingQuotes",
     kSample,
     {{'R', u"Main", u"Plain", u"", 100, u"value", 5},
      {'R', u"Main", u"Padded", u"", 100, u"spaced out", 10},
      {'R', u"Main", u"Double", u"", 100, u"quoted ", 7},
      {'R', u"Main", u"Single", u"", 100, u"x", 1},
      {'R', u"Main", u"Mixed", u"", 100, u"\"a'", 3},
      {'R', u"Main", u"Lone", u"", 100, u"\"", 1},
      {'R', u"Main", u"Empty", u"def", 100, u"", 0},
      {'R', u"Second", u"Key", u"", 100, u"2", 1}}},
    {"NamesMatchWithoutRegardToCase",
     kSample,
     {{'R', u"MAIN", u"plain", u"", 100, u"value", 5},
      {'R', u"second", u"KEY", u"", 100, u"2", 1},
      {'R', u"Main", u"Key", u"absent", 100, u"absent", 6}}},
    {"LongValueIsCutToTheBuffer",
     kSample,
     {{'R', u"Main", u"Plain", u"", 4, u"val", 3}}},
    {"ListsOfKeysAndSections",
     kSample,
     {{'R', u"Main", nullptr, u"", 100, u"Plain\0Padded\0Double\0Single\0Mixed\0Lone\0Empty\0"s, 44},
      {'R', nullptr, nullptr, u"", 100, u"Main\0Second\0"s, 12},
      {'R', u"None", nullptr, u"", 100, u"", 0}}},
    {"ListThatDoesNotFitIsCut",
     kSample,
     {{'R', nullptr, nullptr, u"", 8, u"Main\0S"s, 6}}},
    {"WritesCreateReplaceAndRemove",
     nullptr,
     {{'W', u"Main", u"A", u"1", 0, u"", 1},
      {'W', u"Main", u"B", u"2", 0, u"", 1},
      {'W', u"Other", u"C", u"3", 0, u"", 1},
      {'W', u"main", u"a", u"one", 0, u"", 1},
      {'R', u"Main", u"A", u"", 100, u"one", 3},
      {'W', u"Main", u"B", nullptr, 0, u"", 1},
      {'R', u"Main", nullptr, u"", 100, u"A\0"s, 2},
      {'W', u"Other", nullptr, nullptr, 0, u"", 1},
      {'R', nullptr, nullptr, u"", 100, u"Main\0"s, 5},
      {'W', u"Main", u"Empty", u"", 0, u"", 1},
      {'R', u"Main", u"Empty", u"def", 100, u"", 0}}},
    {"WritesKeepTheRestOfTheFile",
     kSample,
     {{'W', u"Main", u"Plain", u"new", 0, u"", 1},
      {'R', u"Main", u"Plain", u"", 100, u"new", 3},
      {'R', u"Main", u"Padded", u"", 100, u"spaced out", 10},
      {'R', u"Second", u"Key", u"", 100, u"2", 1}}},
    {"UnicodeTextSurvivesANewFile",
     nullptr,
     {{'W', u"Главное", u"Ключ", u"Отдых! 休息 😀", 0, u"", 1},
      {'R', u"Главное", u"Ключ", u"", 100, u"Отдых! 休息 😀", 12}}},
    {"StructureBreakingWritesAreRefused",
     nullptr,
     {{'W', u"Main", u"Key", u"line\r\nbreak", 0, u"", 0, platform::ERROR_INVALID_PARAMETER},
      {'W', u"Main", u"K=ey", u"v", 0, u"", 0, platform::ERROR_INVALID_PARAMETER},
      {'R', nullptr, nullptr, u"", 100, u"", 0}}},
    {"WriteInAMissingFolderFails",
     nullptr,
     {{'W', u"Main", u"Key", u"v", 0, u"", 0, platform::ERROR_PATH_NOT_FOUND}},
     u"missing/tovra.ini"},
    {"UpdateReachesTheFileWholeAtItsEnd",
     kSample,
     {{'B', nullptr, nullptr, nullptr},
      {'W', u"Main", u"Plain", u"new", 0, u"", 1},
      {'W', u"Third", u"K", u"v", 0, u"", 1},
      {'R', u"Main", u"Plain", u"", 100, u"new", 3},
      {'O', u"Main", u"Plain", u"", 100, u"value", 5},
      {'O', u"Third", u"K", u"none", 100, u"none", 4},
      {'E', nullptr, nullptr, nullptr},
      {'O', u"Main", u"Plain", u"", 100, u"new", 3},
      {'O', u"Third", u"K", u"", 100, u"v", 1},
      {'O', u"Second", u"Key", u"", 100, u"2", 1}}},
    {"DroppedUpdateLeavesTheFileAsItWas",
     kSample,
     {{'B', nullptr, nullptr, nullptr},
      {'W', u"Main", u"Plain", u"new", 0, u"", 1},
      {'X', nullptr, nullptr, nullptr},
      {'R', u"Main", u"Plain", u"", 100, u"value", 5},
      {'O', u"Main", u"Plain", u"", 100, u"value", 5}}},
    {"NestedUpdateIsWrittenAtTheOutermostEnd",
     nullptr,
     {{'B', nullptr, nullptr, nullptr},
      {'B', nullptr, nullptr, nullptr},
      {'W', u"Main", u"A", u"1", 0, u"", 1},
      {'E', nullptr, nullptr, nullptr},
      {'O', u"Main", u"A", u"d", 100, u"d", 1},
      {'E', nullptr, nullptr, nullptr},
      {'O', u"Main", u"A", u"d", 100, u"1", 1},
      {'R', u"Main", u"A", u"d", 100, u"1", 1}}},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ProfileCases : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        dir = fs::temp_directory_path() / ("tovra-profile-" + std::to_string(stamp));
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

TEST_P(ProfileCases, Run) {
    const Case& c = GetParam();
    const fs::path file = dir / fs::path(std::u16string(c.file));
    if (c.initial) std::ofstream(file, std::ios::binary) << c.initial;
    auto profiles = MakeProfileFilesUnderTest();
    auto other = MakeProfileFilesUnderTest();
    const std::u16string name = file.generic_u16string();
    int n = 0;
    for (const Step& s : c.steps) {
        SCOPED_TRACE("step " + std::to_string(++n));
        if (s.op == 'B') {
            profiles->BeginUpdate(name);
        } else if (s.op == 'E' || s.op == 'X') {
            EXPECT_TRUE(profiles->EndUpdate(name, s.op == 'E'));
        } else if (s.op == 'R' || s.op == 'O') {
            auto& reader = s.op == 'R' ? profiles : other;
            std::vector<char16_t> buf(s.size + 1, u'#');
            uint32_t got =
                reader->GetPrivateProfileString(s.section, s.key, s.value, buf.data(), s.size, name);
            EXPECT_EQ(got, s.result);
            EXPECT_EQ(std::u16string(buf.data(), std::min(got, s.size)), s.expect);
        } else {
            bool ok = profiles->WritePrivateProfileString(s.section, s.key, s.value, name);
            EXPECT_EQ(ok, s.result != 0);
            if (!ok) {
                EXPECT_EQ(profiles->GetLastError(), s.error);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileErrorTexts, AreOneLineOfTheSystem) {
    auto profiles = MakeProfileFilesUnderTest();
    for (uint32_t code : {platform::ERROR_FILE_NOT_FOUND, platform::ERROR_PATH_NOT_FOUND,
                          platform::ERROR_ACCESS_DENIED, platform::ERROR_DISK_FULL}) {
        std::u16string text = profiles->FormatMessage(code);
        EXPECT_FALSE(text.empty()) << code;
        EXPECT_EQ(text.find_first_of(u"\r\n"), std::u16string::npos) << code;
    }
}

}  // namespace
}  // namespace profile_cases
