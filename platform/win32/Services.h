#pragma once
// Factories of the Windows services, one per file of this folder.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Platform.h"

namespace platform::win32 {

std::unique_ptr<NamedLocks> makeNamedLocks();
std::unique_ptr<ProfileFiles> makeProfileFiles();
std::unique_ptr<FileSystem> makeFileSystem();
// The per-user Run key; tests name a key of their own.
std::unique_ptr<Autostart> makeAutostart();
std::unique_ptr<Autostart> makeAutostart(const std::u16string& keyPath);
// ShellExecuteW's arguments (owner window, verb, file, parameters, folder, show command) and
// its answer; tests record the call instead of starting a program.
using ShellExecuteFunction = std::function<intptr_t(void*, const wchar_t*, const wchar_t*,
                                                    const wchar_t*, const wchar_t*, int)>;
std::unique_ptr<Shell> makeShell();
std::unique_ptr<Shell> makeShell(ShellExecuteFunction shellExecuteW);
std::unique_ptr<IdleTime> makeIdleTime();
std::unique_ptr<SystemColors> makeSystemColors();
std::unique_ptr<Resources> makeResources();
// The running executable's version; the other reads the file at `exePath`.
std::unique_ptr<Version> makeVersion();
std::unique_ptr<Version> makeVersion(const std::u16string& exePath);

}  // namespace platform::win32
