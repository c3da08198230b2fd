// Files, web addresses and mailto: links opened with their associated programs.
#include "platform/win32/Paths.h"
#include "platform/win32/Services.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Api.h"

namespace platform::win32 {
namespace {

// A drive path ("C:/...") or a share ("//server/..."): given to the shell in its own form.
bool IsFilePath(const std::u16string& s) {
    return (s.size() >= 2 && s[1] == u':' && s.size() != 2 && (s[2] == u'/' || s[2] == u'\\')) ||
           (s.size() >= 2 && (s[0] == u'/' || s[0] == u'\\') && (s[1] == u'/' || s[1] == u'\\'));
}

// The shell may hand the work to extensions that need COM on the calling thread: initialised
// once per thread before the first call, and kept for the thread's life, since an extension
// may go on after ShellExecuteW returned. A thread already in another apartment keeps it.
void EnterComApartmentOnce() {
    thread_local const HRESULT entered =
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    (void)entered;
}

class Win32Shell : public Shell {
public:
    explicit Win32Shell(ShellExecuteFunction fn) : FShellExecute(std::move(fn)) {}

    bool ShellExecute(const std::u16string& fileOrUrl, int showCmd) override {
        std::wstring target = Wide(IsFilePath(fileOrUrl) ? ToWindowsPath(fileOrUrl) : fileOrUrl);
        // No owner, the default verb, no parameters, no working folder. Values above 32 mean
        // the program was started.
        intptr_t r = FShellExecute(nullptr, nullptr, target.c_str(), nullptr, nullptr, showCmd);
        return r > 32;
    }

private:
    ShellExecuteFunction FShellExecute;
};

}  // namespace

std::unique_ptr<Shell> makeShell() {
    return makeShell([](void* wnd, const wchar_t* verb, const wchar_t* file, const wchar_t* params,
                        const wchar_t* dir, int show) {
        EnterComApartmentOnce();
        return reinterpret_cast<intptr_t>(
            ::ShellExecuteW(static_cast<::HWND>(wnd), verb, file, params, dir, show));
    });
}
std::unique_ptr<Shell> makeShell(ShellExecuteFunction fn) {
    return std::make_unique<Win32Shell>(std::move(fn));
}

}  // namespace platform::win32
