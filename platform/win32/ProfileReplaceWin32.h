#pragma once
// Reading a settings file only when it can be read whole, and replacing it by a copy in one
// move: the pieces of the whole updates of the Windows profile files.
#include <cstdint>
#include <string>

namespace platform::win32 {

// Why `path` cannot be read as a settings file: 0 when it can. 0 with `absent` when nothing is
// there (file or folder not found). ERROR_NOT_REGULAR_FILE for a folder or device,
// ERROR_FILE_TOO_BIG past the read limit, the system's code for anything else (no access,
// another program holding it, a network error): never taken for a missing file.
uint32_t ReadProblem(const std::wstring& path, bool& absent);

// A new, empty settings file that starts with a UTF-16 byte-order mark; 0 or the system's code
// (ERROR_FILE_EXISTS when something is already there).
uint32_t CreateUtf16File(const std::wstring& path);

// The calling thread's copy of `file`: "<file>.~<process id>-<thread id>.tmp".
std::wstring CopyNameOf(const std::wstring& file);

// Removes copies of `file` whose writer's process has ended (killed during an update).
void RemoveStaleCopies(const std::wstring& file);

// Flushes `copy` to disk and moves it over `file`, retrying for up to 1000 ms while another
// program holds the file. 0, or the system's code; the copy is gone either way and on failure
// `file` is as it was.
uint32_t ReplaceByCopy(const std::wstring& copy, const std::wstring& file);

}  // namespace platform::win32
