#pragma once
// The core writes paths with '/', Windows with '\'; both are accepted by the file functions,
// but the shell, the registry and the user see Windows' own form.
#include <string>

namespace platform::win32 {

std::u16string ToSeamPath(std::u16string path);     // '\' -> '/'
std::u16string ToWindowsPath(std::u16string path);  // '/' -> '\'
// The full path of the running executable (GetModuleFileNameW), in Windows' form; empty
// when it cannot be had.
std::u16string ModulePath();

}  // namespace platform::win32
