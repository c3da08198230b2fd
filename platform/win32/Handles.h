#pragma once
// Owners for the Windows handles the backend opens: each is closed on every exit path.
#include <memory>
#include <type_traits>

#include "platform/win32/Win32Api.h"

namespace platform::win32 {

struct HandleCloser {
    void operator()(HANDLE h) const { ::CloseHandle(h); }
};
// A kernel object handle (mutex, file); null means none.
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

struct KeyCloser {
    void operator()(HKEY k) const { ::RegCloseKey(k); }
};
using UniqueKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

struct FindCloser {
    void operator()(HANDLE h) const { ::FindClose(h); }
};
// A folder search; INVALID_HANDLE_VALUE is turned into null before it gets here.
using UniqueFind = std::unique_ptr<std::remove_pointer_t<HANDLE>, FindCloser>;

struct ItemListFreer {
    void operator()(LPITEMIDLIST p) const { ::CoTaskMemFree(p); }
};
using UniqueItemList = std::unique_ptr<ITEMIDLIST, ItemListFreer>;

}  // namespace platform::win32
