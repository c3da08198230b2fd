#pragma once
// Errors that reach a window procedure or a timer callback stop there: Win32 frames cannot be
// unwound through, so the error is shown in the standard error box and the loop goes on.
#include <exception>
#include <utility>

#include "platform/Platform.h"
#include "ui/Exceptions.h"
#include "ui/Text.h"

namespace platform::win32 {

void ShowEscapedError(const std::u16string& text);

template <typename F>
void Guarded(F&& f) {
    try {
        std::forward<F>(f)();
    } catch (const ui::Exception& e) {
        ShowEscapedError(e.Message());
    } catch (const std::exception& e) {
        ShowEscapedError(ui::FromUtf8(e.what()));
    } catch (...) {
        ShowEscapedError(u"Unexpected error");
    }
}

}  // namespace platform::win32
