/*
 * Gives the executable's folder, ending in '/', as the only program folder, or none when ExePath
 * holds no '/'.
 */
#include "platform/FileSystem.h"

namespace platform {

std::vector<std::u16string> FileSystem::ProgramFolders() {
    std::u16string exe = ExePath();
    auto pos = exe.find_last_of(u'/');
    if (pos == std::u16string::npos) return {};
    return {exe.substr(0, pos + 1)};
}

}  // namespace platform
