// The executable's PE resources: the data the core loads byte for byte as on Linux, the icon,
// the manifest and the version block.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/Services.h"
#include "platform/win32/Win32Api.h"
#include "resources/Embedded.h"

namespace {

std::string Resource(const wchar_t* name, const wchar_t* type) {
    HRSRC info = ::FindResourceW(nullptr, name, type);
    if (!info) return {};
    auto data = static_cast<const char*>(::LockResource(::LoadResource(nullptr, info)));
    return std::string(data, ::SizeofResource(nullptr, info));
}

TEST(Win32Resources, RawDataMatchesTheBuiltInCopies) {
    auto res = platform::win32::makeResources();
    for (const char* name : {"DKLANG_CONSTS", "TFORM1", "Form1.LangData"}) {
        const tovra::res::Blob* blob = tovra::res::find(name);
        ASSERT_TRUE(blob) << name;
        auto found = res->FindResource(name);
        ASSERT_TRUE(found) << name;
        EXPECT_EQ(std::vector<uint8_t>(blob->data, blob->data + blob->size), *found) << name;
    }
    EXPECT_EQ(res->FindResource("DKLANG_CONSTS")->size(), 500u);
    EXPECT_EQ(res->FindResource("dklang_consts"), res->FindResource("DKLANG_CONSTS"));
    EXPECT_FALSE(res->FindResource("NO_SUCH_RESOURCE"));
    EXPECT_FALSE(res->FindResource("MAINICON"));  // an icon, not raw data
}

TEST(Win32Resources, IconAndManifestAreThere) {
    // The icon group: a 6-byte header whose last word counts the pictures (48, 32, 16 pixels).
    const std::string group = Resource(L"MAINICON", MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    ASSERT_GE(group.size(), 6u);
    EXPECT_EQ(uint8_t(group[4]) | uint8_t(group[5]) << 8, 3);
    const std::string manifest = Resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    for (const char* needed : {"PerMonitorV2", "true/pm", "asInvoker",
                               "Microsoft.Windows.Common-Controls", "version=\"6.0.0.0\""})
        EXPECT_NE(manifest.find(needed), std::string::npos) << needed;
}

TEST(Win32Version, FileVersionComesFromTheVersionBlock) {
    auto version = platform::win32::makeVersion()->FileVersion();
    ASSERT_TRUE(version);
    EXPECT_EQ(*version, (std::array<uint16_t, 4>{3, 6, 5, 0}));
}

}  // namespace
