#pragma once
// Factories of the Windows services, one per file of this folder.
#include <memory>

#include "platform/Platform.h"

namespace platform::win32 {

std::unique_ptr<SystemColors> makeSystemColors();

}  // namespace platform::win32
