// System colours straight from the system's table.
#include "platform/win32/Win32Api.h"
#include "platform/win32/Services.h"

namespace platform::win32 {
namespace {

class Win32SystemColors : public SystemColors {
public:
    // GetSysColor answers 0 (black) for a number it does not know, as the callers expect.
    uint32_t GetSysColor(int index) override { return ::GetSysColor(index); }
};

}  // namespace

std::unique_ptr<SystemColors> makeSystemColors() { return std::make_unique<Win32SystemColors>(); }

}  // namespace platform::win32
