#pragma once
// What the Windows backend tests share: a private temporary folder and child processes.
#include <string>

#include "platform/win32/Handles.h"

namespace win32test {

// A fresh folder under the prefix's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::u16string& path() const { return FPath; }  // with '/' separators
    // Writes `bytes` to path()/name.
    void write(const std::u16string& name, const std::string& bytes) const;

private:
    std::u16string FPath;
};

// A name no other test or run uses.
std::u16string UniqueName(const std::u16string& stem);

// Starts a program beside the test executable with a command line; null on failure.
platform::win32::UniqueHandle StartBeside(const std::u16string& exeName,
                                          const std::u16string& arguments);
// Waits up to `ms` for the process to end; its exit code, or -1 on timeout.
long ExitCodeOf(HANDLE process, DWORD ms);

}  // namespace win32test
