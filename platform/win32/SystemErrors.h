#pragma once
// The system's own texts for error codes, and the errors the backend raises with them.
#include <cstdint>
#include <string>

namespace platform::win32 {

// FormatMessageW's text for `code` in the user's language, without the trailing line break;
// "Error <code>" when the system has none.
std::u16string SystemMessage(uint32_t code);
// Raises ui::Exception "<what>: <system text of code>".
[[noreturn]] void RaiseSystemError(const std::u16string& what, uint32_t code);

}  // namespace platform::win32
