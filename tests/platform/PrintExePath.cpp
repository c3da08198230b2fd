// Prints the file system service's ExePath, for the tests that start it through a link or
// from a copy that it deletes first ("--unlink-self": an executable replaced while running).
// "--program-folders" prints the program folders instead, one a line.
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/linux/Services.h"
#include "ui/Text.h"

int main(int argc, char** argv) {
    if (argc > 1 && strcmp(argv[1], "--unlink-self") == 0) {
        char self[PATH_MAX];
        if (!realpath("/proc/self/exe", self) || unlink(self) != 0) return 1;
    }
    auto fs = platform::linux_::makeFileSystem();
    if (argc > 1 && strcmp(argv[1], "--program-folders") == 0) {
        for (const auto& f : fs->ProgramFolders()) printf("%s\n", ui::ToUtf8(f).c_str());
        return 0;
    }
    fputs(ui::ToUtf8(fs->ExePath()).c_str(), stdout);
    return 0;
}
