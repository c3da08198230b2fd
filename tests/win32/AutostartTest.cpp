// The autostart entry in the registry of the test prefix: the real per-user Run key, under a
// value name of the test's own.
#include <gtest/gtest.h>

#include "platform/win32/Handles.h"
#include "platform/win32/Services.h"
#include "platform/win32/WideText.h"
#include "tests/win32/Win32Fixture.h"
#include "ui/Exceptions.h"

using platform::win32::Wide;

namespace {

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The value as stored, read without the service.
std::optional<std::wstring> Stored(const std::u16string& name) {
    wchar_t buf[1024];
    DWORD bytes = sizeof(buf), type = 0;
    if (::RegGetValueW(HKEY_CURRENT_USER, kRunKey, Wide(name).c_str(), RRF_RT_ANY, &type, buf,
                       &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    EXPECT_EQ(type, DWORD(REG_SZ));
    return std::wstring(buf);
}

class Win32Autostart : public ::testing::Test {
protected:
    void TearDown() override { autostart->Remove(name); }
    std::unique_ptr<platform::Autostart> autostart = platform::win32::makeAutostart();
    const std::u16string name = win32test::UniqueName(u"QV Tovra");
};

TEST_F(Win32Autostart, WriteReadRemoveRoundTrip) {
    EXPECT_FALSE(autostart->Read(name));
    autostart->Write(name, u"C:/Program Files/QV Tovra/tovra.exe");
    // Stored in Windows' form and quoted, so the space cannot split the path.
    EXPECT_EQ(Stored(name), L"\"C:\\Program Files\\QV Tovra\\tovra.exe\"");
    EXPECT_EQ(autostart->Read(name), u"C:/Program Files/QV Tovra/tovra.exe");
    autostart->Remove(name);
    EXPECT_FALSE(Stored(name));
    EXPECT_FALSE(autostart->Read(name));
    EXPECT_NO_THROW(autostart->Remove(name));  // removing what is not there is no error
}

TEST_F(Win32Autostart, BarePathOfAnEarlierVersionReadsAsThePath) {
    const std::wstring bare = L"C:\\Tools\\Товра\\tovra.exe";
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, Wide(name).c_str(), REG_SZ,
                                bare.c_str(), DWORD((bare.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    EXPECT_EQ(autostart->Read(name), u"C:/Tools/Товра/tovra.exe");
}

TEST(Win32AutostartKey, MissingKeyIsCreated) {
    const std::u16string key = u"Software\\QV Tovra tests\\" + win32test::UniqueName(u"Run");
    auto autostart = platform::win32::makeAutostart(key);
    EXPECT_FALSE(autostart->Read(u"QV Tovra"));
    autostart->Write(u"QV Tovra", u"C:/tovra.exe");
    EXPECT_EQ(autostart->Read(u"QV Tovra"), u"C:/tovra.exe");
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QV Tovra tests");
}

}  // namespace
