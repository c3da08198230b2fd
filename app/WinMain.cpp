// Program entry on Windows: the Windows platform, then the portable program block.
#include <exception>

#include "app/Program.h"
#include "ui/Text.h"
#include "platform/win32/Win32Platform.h"

int main() {
    try {
        platform::win32::Win32Platform platform;
        try {
            return app::RunProgram();
        } catch (const std::exception& e) {
            // The settings are saved by then; what is left is to say why the program ended.
            platform.messageBoxes().ShowError(ui::FromUtf8(e.what()));
        }
    } catch (...) {
        // Not even a window could be made: there is nobody to tell.
    }
    return 1;
}
