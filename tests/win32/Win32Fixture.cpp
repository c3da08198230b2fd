/*
 * Gives the Windows tests a scratch folder per TempFolder object, named uniquely from process id,
 * a counter and the tick count under a non-ASCII stem. Files are written into it, and the folder
 * is removed with its contents on destruction. StartBeside launches another executable from the
 * test binary's own directory and hands back the owned process handle. ExitCodeOf then waits on
 * that handle.
 */
#include "tests/win32/Win32Fixture.h"

#include <atomic>
#include <filesystem>
#include <fstream>

#include "platform/win32/Paths.h"
#include "platform/win32/WideText.h"

using platform::win32::Utf16;
using platform::win32::Wide;

namespace win32test {

// The counter separates calls within one process, the process id separates concurrent processes,
// and the tick count separates a later run that reuses an id. Example: the second call in process
// 1234 at tick 5000 with stem "a" gives "a 1234-2-5000".
std::u16string UniqueName(const std::u16string& stem) {
    static std::atomic<int> counter{0};
    std::string tail = std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++counter) +
                       "-" + std::to_string(::GetTickCount());
    // The tail holds only digits and '-', so widening byte by byte keeps the same characters.
    return stem + u" " + std::u16string(tail.begin(), tail.end());
}

TempFolder::TempFolder() {
    wchar_t buf[MAX_PATH + 1];
    DWORD n = ::GetTempPathW(MAX_PATH + 1, buf);
    std::filesystem::path p(std::wstring(buf, n));
    // The Cyrillic stem makes every test using a TempFolder go through a non-ASCII path.
    p /= Wide(UniqueName(u"tovra тест"));
    std::filesystem::create_directories(p);
    FPath = platform::win32::ToSeamPath(Utf16(p.wstring()));
}

TempFolder::~TempFolder() {
    // The error_code overload lets a failed removal pass silently instead of throwing from the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(Wide(FPath)), ec);
}

void TempFolder::write(const std::u16string& name, const std::string& bytes) const {
    std::ofstream out(std::filesystem::path(Wide(FPath + u"/" + name)), std::ios::binary);
    out << bytes;
}

platform::win32::UniqueHandle StartBeside(const std::u16string& exeName,
                                          const std::u16string& arguments) {
    std::u16string exe = platform::win32::ModulePath();
    // When the module path holds no backslash, npos + 1 wraps to 0 and exeName is used alone.
    exe = exe.substr(0, exe.find_last_of(u'\\') + 1) + exeName;
    // The executable is quoted so a space in its folder keeps it one token; the arguments follow
    // verbatim.
    std::wstring cmd = Wide(u"\"" + exe + u"\" " + arguments);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(Wide(exe).c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &si, &pi))
        return nullptr;
    ::CloseHandle(pi.hThread);
    // The thread handle was closed above; only the process handle is returned and owned.
    return platform::win32::UniqueHandle(pi.hProcess);
}

long ExitCodeOf(HANDLE process, DWORD ms) {
    // A timeout and a failed wait both give -1, so a process that itself exits with -1 cannot be
    // told apart.
    if (::WaitForSingleObject(process, ms) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    ::GetExitCodeProcess(process, &code);
    return long(code);
}

}  // namespace win32test
