// Folders and files on the real file system of the prefix.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "platform/win32/Paths.h"
#include "platform/win32/Services.h"
#include "platform/win32/WideText.h"
#include "tests/win32/Win32Fixture.h"

namespace {

using Names = std::vector<std::u16string>;

// Takes its argument by value and sorts the copy, because the order of FindFiles and
// FindDirectories is not part of what is checked.
Names sorted(Names v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST(Win32FileSystem, ExistenceTellsFilesFromFolders) {
    win32test::TempFolder tmp;
    auto fs = platform::win32::makeFileSystem();
    tmp.write(u"tovra.ini", "[Main]\r\n");
    const std::u16string file = tmp.path() + u"/tovra.ini";
    EXPECT_TRUE(fs->FileExists(file));
    EXPECT_FALSE(fs->DirectoryExists(file));
    EXPECT_TRUE(fs->DirectoryExists(tmp.path()));
    EXPECT_FALSE(fs->FileExists(tmp.path()));
    EXPECT_FALSE(fs->FileExists(tmp.path() + u"/missing.ini"));
    EXPECT_FALSE(fs->DirectoryExists(tmp.path() + u"/missing"));
}

TEST(Win32FileSystem, ForceDirectoriesMakesEveryMissingParent) {
    win32test::TempFolder tmp;
    auto fs = platform::win32::makeFileSystem();
    const std::u16string deep = tmp.path() + u"/QV Tovra/ещё/третий";
    EXPECT_TRUE(fs->ForceDirectories(deep));
    EXPECT_TRUE(fs->DirectoryExists(deep));
    // The trailing separator and the folder already being there both still count as success.
    EXPECT_TRUE(fs->ForceDirectories(deep + u"/"));  // already there, trailing separator
    // A file in the way cannot become a folder.
    tmp.write(u"plain", "x");
    // The missing parent "plain" already exists as a file, so no folder can be made under it.
    EXPECT_FALSE(fs->ForceDirectories(tmp.path() + u"/plain/sub"));
}

TEST(Win32FileSystem, FindListsMatchingFilesAndFoldersApart) {
    win32test::TempFolder tmp;
    auto fs = platform::win32::makeFileSystem();
    tmp.write(u"Russian.lng", "");
    tmp.write(u"Українська.lng", "");
    tmp.write(u"notes.txt", "");
    // This folder's name matches "*.lng", so the FindFiles check below also shows that folders are
    // left out.
    ASSERT_TRUE(fs->ForceDirectories(tmp.path() + u"/French.lng"));  // a folder, not a file
    ASSERT_TRUE(fs->ForceDirectories(tmp.path() + u"/sub"));
    EXPECT_EQ(sorted(fs->FindFiles(tmp.path(), u"*.lng")), (Names{u"Russian.lng", u"Українська.lng"}));
    // A trailing slash on the folder gives the same two matches.
    EXPECT_EQ(sorted(fs->FindFiles(tmp.path() + u"/", u"*.lng")).size(), 2u);
    EXPECT_EQ(sorted(fs->FindDirectories(tmp.path())), (Names{u"French.lng", u"sub"}));
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(fs->FindFiles(tmp.path() + u"/missing", u"*.lng").empty());
}

TEST(Win32FileSystem, ReadFileGivesTheBytesOrNothing) {
    win32test::TempFolder tmp;
    auto fs = platform::win32::makeFileSystem();
    // The length is passed explicitly because the bytes contain zeros, which would end a plain C
    // string; the CR LF pair and 0x1A must also come back untranslated.
    const std::string bytes("\xFF\xFE[\0M\0]\0\r\n\0\x1A", 12);
    tmp.write(u"раз.lng", bytes);
    auto read = fs->ReadFile(tmp.path() + u"/раз.lng");
    ASSERT_TRUE(read);
    EXPECT_EQ(std::string(read->begin(), read->end()), bytes);
    EXPECT_FALSE(fs->ReadFile(tmp.path() + u"/missing.lng"));
}

TEST(Win32FileSystem, ProgramAndSettingsFoldersUseForwardSlashes) {
    auto fs = platform::win32::makeFileSystem();
    const std::u16string exe = fs->ExePath();
    EXPECT_TRUE(fs->FileExists(exe));
    EXPECT_EQ(exe.find(u'\\'), std::u16string::npos);
    EXPECT_TRUE(exe.ends_with(u"/win32_tests.exe"));

    const std::u16string appData = fs->AppDataPath();
    ASSERT_FALSE(appData.empty());
    EXPECT_TRUE(fs->DirectoryExists(appData));
    EXPECT_EQ(appData.find(u'\\'), std::u16string::npos);
    // There is no trailing slash, so callers append "/" and a name.
    EXPECT_NE(appData.back(), u'/');
}

// A look at a translation file's header reads the head only. The "file" is a pipe fed 8 MiB by
// this test: what its writer got rid of tells how much the reader took.
TEST(Win32FileSystem, HeadOfALargeFileIsReadWithoutTheRest) {
    auto fs = platform::win32::makeFileSystem();
    const std::string header = "\xEF\xBB\xBFLANGID=1049\r\n";
    // The pipe name is written with forward slashes like every other path here, and ToWindowsPath
    // turns it into the backslash form that CreateNamedPipeW takes.
    const std::u16string pipe = u"//./pipe/" + win32test::UniqueName(u"tovra-head");
    platform::win32::UniqueHandle server(::CreateNamedPipeW(
        platform::win32::Wide(platform::win32::ToWindowsPath(pipe)).c_str(),
        PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr));
    ASSERT_NE(server.get(), INVALID_HANDLE_VALUE);
    // 8 MiB is far more than the pipe's 4096 byte buffer, so the writer blocks until the reader
    // either takes data or closes its end.
    constexpr std::size_t kTotal = 8u << 20;
    std::atomic<std::size_t> written{0};
    std::thread writer([&] {
        ::ConnectNamedPipe(server.get(), nullptr);
        std::string chunk = header + std::string(65536 - header.size(), ';');
        while (written < kTotal) {
            DWORD n = 0;
            // Fails once the reader has closed its end.
            if (!::WriteFile(server.get(), chunk.data(), DWORD(chunk.size()), &n, nullptr)) break;
            written += n;
            // Only the first 64 KiB chunk carries the header; the chunks after it are filler.
            chunk.assign(65536, ';');
        }
        // The server end is closed on the writer thread once writing stops, so the handle is
        // released before the join returns.
        server.reset();
    });
    auto head = fs->ReadFileHead(pipe, 4096);
    writer.join();
    ASSERT_TRUE(head);
    ASSERT_EQ(head->size(), 4096u);
    EXPECT_EQ(std::string(head->begin(), head->begin() + header.size()), header);
    // Fewer than 1 MiB written shows that the reader closed after its head instead of draining the
    // whole stream.
    EXPECT_LT(written, kTotal / 8) << "the whole file was read";

    win32test::TempFolder tmp;
    tmp.write(u"short.lng", header);  // shorter than asked: all of it
    auto whole = fs->ReadFileHead(tmp.path() + u"/short.lng", 4096);
    ASSERT_TRUE(whole);
    EXPECT_EQ(std::string(whole->begin(), whole->end()), header);
    // A limit below the file's length cuts the result to exactly that many bytes.
    auto cut = fs->ReadFileHead(tmp.path() + u"/short.lng", 8);
    ASSERT_TRUE(cut);
    EXPECT_EQ(std::string(cut->begin(), cut->end()), header.substr(0, 8));
    EXPECT_FALSE(fs->ReadFileHead(tmp.path() + u"/missing.lng", 4096));
}

}  // namespace
