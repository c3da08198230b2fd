#pragma once
// A connection of the program's own to the Wayland compositor, for the protocols that the
// toolkit does not speak (idle notification, output power). Every wait on the compositor is
// bounded, so that a hung compositor cannot freeze the GUI thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct wl_display;
struct wl_interface;

namespace platform::linux_ {

// A proxy freed by its protocol's destructor request (or wl_proxy_destroy).
template <class T>
using WaylandObject = std::unique_ptr<T, void (*)(T*)>;

class WaylandClient {
public:
    // Null when no compositor answers at WAYLAND_DISPLAY within `timeoutMs`.
    static std::unique_ptr<WaylandClient> connect(int timeoutMs);
    ~WaylandClient();
    WaylandClient(const WaylandClient&) = delete;
    WaylandClient& operator=(const WaylandClient&) = delete;

    wl_display* display() const { return FDisplay; }
    int fd() const;
    bool offers(const wl_interface* iface) const;
    // Binds every global of `iface` (at most `version`); the caller owns the proxies.
    std::vector<void*> bindAll(const wl_interface* iface, uint32_t version);
    // The first global of `iface`, or null when the compositor does not offer it.
    void* bind(const wl_interface* iface, uint32_t version);
    // Until the compositor has handled all requests sent so far, dispatching the events that
    // come back; false on a broken connection or after `timeoutMs`.
    bool roundtrip(int timeoutMs);
    // Dispatches events until `done()` holds; false on a broken connection or after `timeoutMs`.
    bool waitUntil(const std::function<bool()>& done, int timeoutMs);
    // Reads and dispatches the events that have arrived, without waiting; false once the
    // connection is broken.
    bool dispatchArrived();

    struct Global {
        uint32_t name;
        std::string interface;
        uint32_t version;
    };

private:
    explicit WaylandClient(wl_display* display);
    // Waits up to `waitMs` for events and dispatches them; false on a broken connection.
    bool pump(int waitMs);

    wl_display* FDisplay;
    struct Registry;
    std::unique_ptr<Registry> FRegistry;
};

}  // namespace platform::linux_
