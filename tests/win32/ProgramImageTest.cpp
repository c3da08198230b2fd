// The program file itself, tovra.exe, loaded as data: its version block through the version
// service and the About box, its icon and manifest byte for byte against the files the build
// made them from, and its raw data against the copies every build carries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/Paths.h"
#include "platform/win32/Services.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Api.h"
#include "resources/Embedded.h"
#include "tests/app/ShellFixture.h"

namespace {

using platform::win32::Wide;

// A file beside this test (the program and the copies of the resources' sources).
std::u16string Beside(const std::u16string& name) {
    std::u16string self = platform::win32::ModulePath();
    return self.substr(0, self.find_last_of(u'\\') + 1) + name;
}

std::string FileBytes(const std::u16string& path) {
    std::ifstream in(std::filesystem::path(Wide(path)), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ModuleFreer {
    void operator()(HMODULE m) const { ::FreeLibrary(m); }
};
using UniqueModule = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleFreer>;

class ProgramImage : public ::testing::Test {
protected:
    void SetUp() override {
        program.reset(::LoadLibraryExW(Wide(Beside(u"tovra.exe")).c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
        ASSERT_TRUE(program) << "tovra.exe cannot be loaded as data: " << ::GetLastError();
    }
    // The resource's bytes; empty when it is not there.
    std::string Resource(const wchar_t* name, const wchar_t* type) const {
        HRSRC info = ::FindResourceW(program.get(), name, type);
        if (!info) return {};
        auto data = static_cast<const char*>(::LockResource(::LoadResource(program.get(), info)));
        return data ? std::string(data, ::SizeofResource(program.get(), info)) : std::string();
    }
    UniqueModule program;
};

uint32_t Le(const std::string& s, std::size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uint8_t(s.at(at + i));
    return v;
}

// The icon group lists the pictures of the .ico in its order, and each picture resource is
// that picture's bytes.
TEST_F(ProgramImage, IconIsTheIcoFileItWasMadeFrom) {
    const std::string ico = FileBytes(Beside(u"resource-sources\\tovra.ico"));
    const std::string group = Resource(L"MAINICON", MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    ASSERT_GE(ico.size(), 6u);
    ASSERT_GE(group.size(), 6u);
    EXPECT_EQ(group.substr(0, 6), ico.substr(0, 6));  // reserved, type 1, count
    const uint32_t count = Le(ico, 4, 2);
    EXPECT_EQ(count, 3u);  // 48, 32 and 16 pixels
    ASSERT_EQ(group.size(), 6 + 14 * count);
    for (uint32_t i = 0; i < count; ++i) {
        SCOPED_TRACE("picture " + std::to_string(i));
        const std::size_t e = 6 + 16 * i, g = 6 + 14 * i;
        // Size, colours, planes, bits and length alike; then the file's offset, the group's id.
        EXPECT_EQ(group.substr(g, 12), ico.substr(e, 12));
        const uint32_t length = Le(ico, e + 8, 4), offset = Le(ico, e + 12, 4);
        const std::string picture =
            Resource(MAKEINTRESOURCEW(Le(group, g + 12, 2)), MAKEINTRESOURCEW(3));  // RT_ICON
        EXPECT_EQ(picture, ico.substr(offset, length));
    }
}

TEST_F(ProgramImage, ManifestIsTheOneWrittenByTheBuildAndAsksForWhatTheProgramNeeds) {
    const std::string manifest = Resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    EXPECT_EQ(manifest, FileBytes(Beside(u"resource-sources\\tovra.manifest")));
    for (const char* needed :
         {"<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
          "PerMonitorV2",
          "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm",
          "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
          "<requestedExecutionLevel level=\"asInvoker\""})
        EXPECT_NE(manifest.find(needed), std::string::npos) << needed;
}

TEST_F(ProgramImage, RawDataIsWhatTheCoreLoads) {
    for (const char* name : {"DKLANG_CONSTS", "TFORM1", "Form1.LangData"}) {
        const tovra::res::Blob* blob = tovra::res::find(name);
        ASSERT_TRUE(blob) << name;
        const std::wstring wname(name, name + std::char_traits<char>::length(name));
        EXPECT_EQ(Resource(wname.c_str(), MAKEINTRESOURCEW(10)),  // RT_RCDATA
                  std::string(reinterpret_cast<const char*>(blob->data), blob->size))
            << name;
    }
}

// The version block read from the file, as the tray's About box shows it.
class ProgramVersion : public app::test::ShellFixture {};

TEST_F(ProgramVersion, AboutShowsTheVersionOfTheProgramFile) {
    const std::u16string exe = Beside(u"tovra.exe");
    auto version = platform::win32::makeVersion(exe)->FileVersion();
    ASSERT_TRUE(version);
    EXPECT_EQ(*version, (std::array<uint16_t, 4>{3, 6, 5, 0}));
    // The text fields say the same.
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(Wide(exe).c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<uint8_t> block(size);
    ASSERT_TRUE(::GetFileVersionInfoW(Wide(exe).c_str(), 0, size, block.data()));
    for (auto [field, text] : {std::pair{L"FileVersion", L"3.6.5.0"},
                               std::pair{L"ProductName", L"QV Tovra"},
                               std::pair{L"OriginalFilename", L"tovra.exe"}}) {
        wchar_t* value = nullptr;
        UINT len = 0;
        ASSERT_TRUE(::VerQueryValueW(block.data(),
                                     (std::wstring(L"\\StringFileInfo\\040904B0\\") + field).c_str(),
                                     reinterpret_cast<void**>(&value), &len));
        EXPECT_EQ(std::wstring(value), text);
    }

    fp.versionFake.version = version;
    start();
    EXPECT_EQ(form->GetVersionText(), u"3.6.5");
    form->N12->Click();
    ASSERT_EQ(fp.messageBoxesFake.calls.size(), 1u);
    EXPECT_NE(fp.messageBoxesFake.calls[0].text.find(u"\"QV Tovra v.3.6.5\""),
              std::u16string::npos);
}

}  // namespace
