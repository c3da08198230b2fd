/*
 * Keeps a private Wayland connection, mirrors the globals the compositor announces into a list,
 * and binds proxies from that list on request. connect opens the display, attaches the registry
 * listener and does one bounded roundtrip, so the list is filled before offers, bind or bindAll
 * run. All waiting goes through pump, which follows libwayland's prepare-read, flush, poll, read,
 * dispatch sequence with a timeout. roundtrip and waitUntil loop over pump until a condition holds
 * or a single deadline passes.
 */
#include "platform/linux/WaylandClient.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <wayland-client.h>

#include <algorithm>
#include <chrono>

namespace platform::linux_ {

// The registry proxy and the globals mirrored from its events; the listener gets this object's
// address as user data, so it must stay at one address for as long as the proxy lives.
struct WaylandClient::Registry {
    wl_registry* registry = nullptr;
    std::vector<Global> globals;

    ~Registry() {
        if (registry) wl_registry_destroy(registry);
    }

    static void add(void* data, wl_registry*, uint32_t name, const char* iface, uint32_t version) {
        static_cast<Registry*>(data)->globals.push_back({name, iface, version});
    }
    // Drops every global of that numeric name when the compositor withdraws it; proxies already
    // bound from it are not touched here.
    static void remove(void* data, wl_registry*, uint32_t name) {
        auto& g = static_cast<Registry*>(data)->globals;
        g.erase(std::remove_if(g.begin(), g.end(), [name](const Global& x) { return x.name == name; }),
                g.end());
    }
    static constexpr wl_registry_listener kListener = {add, remove};
};

WaylandClient::WaylandClient(wl_display* display)
    : FDisplay(display), FRegistry(std::make_unique<Registry>()) {}

// The registry proxy is destroyed before the disconnect, while the display it belongs to still
// exists.
WaylandClient::~WaylandClient() {
    FRegistry.reset();
    wl_display_disconnect(FDisplay);
}

std::unique_ptr<WaylandClient> WaylandClient::connect(int timeoutMs) {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return nullptr;
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<WaylandClient> client(new WaylandClient(display));
    client->FRegistry->registry = wl_display_get_registry(display);
    wl_registry_add_listener(client->FRegistry->registry, &Registry::kListener,
                             client->FRegistry.get());
    // The sync reply comes after the initial globals; on timeout the client is dropped, destroying
    // the registry and disconnecting.
    if (!client->roundtrip(timeoutMs)) return nullptr;
    return client;
}

int WaylandClient::fd() const { return wl_display_get_fd(FDisplay); }

bool WaylandClient::offers(const wl_interface* iface) const {
    const auto& g = FRegistry->globals;
    // Matches by interface name, because Global stores the announced name string rather than a
    // wl_interface pointer.
    return std::any_of(g.begin(), g.end(), [iface](const Global& x) { return x.interface == iface->name; });
}

std::vector<void*> WaylandClient::bindAll(const wl_interface* iface, uint32_t version) {
    std::vector<void*> proxies;
    // Each match is bound at the lower of the two versions: asking for 3 from a global announced
    // at 2 binds version 2.
    for (const Global& g : FRegistry->globals)
        if (g.interface == iface->name)
            proxies.push_back(wl_registry_bind(FRegistry->registry, g.name, iface,
                                               std::min(version, g.version)));
    return proxies;
}

void* WaylandClient::bind(const wl_interface* iface, uint32_t version) {
    for (const Global& g : FRegistry->globals)
        if (g.interface == iface->name)
            return wl_registry_bind(FRegistry->registry, g.name, iface, std::min(version, g.version));
    return nullptr;
}

// prepare_read fails while events are already queued, so those are dispatched first; once it
// succeeds, every path must either read or cancel.
bool WaylandClient::pump(int waitMs) {
    while (wl_display_prepare_read(FDisplay) != 0)
        if (wl_display_dispatch_pending(FDisplay) < 0) return false;
    // A full socket (EAGAIN) drains while we wait for the answer; anything else is fatal.
    if (wl_display_flush(FDisplay) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(FDisplay);
        return false;
    }
    pollfd p{wl_display_get_fd(FDisplay), POLLIN, 0};
    int ready = poll(&p, 1, waitMs);
    // A return of 0 is a timeout and -1 with EINTR an interrupted wait; both cancel the read and
    // report a live connection.
    if (ready <= 0) {
        wl_display_cancel_read(FDisplay);
        return ready == 0 || errno == EINTR;
    }
    if (wl_display_read_events(FDisplay) < 0) return false;
    return wl_display_dispatch_pending(FDisplay) >= 0;
}

bool WaylandClient::dispatchArrived() {
    // Also false when the display has recorded a protocol error that dispatching alone did not
    // report.
    return pump(0) && wl_display_get_error(FDisplay) == 0;
}

// The sync callback's listener sets the local flag; the callback proxy is destroyed when this
// function returns, including after a timeout.
bool WaylandClient::roundtrip(int timeoutMs) {
    bool done = false;
    static constexpr wl_callback_listener kDone = {
        [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }};
    WaylandObject<wl_callback> sync(wl_display_sync(FDisplay), wl_callback_destroy);
    if (!sync) return false;
    wl_callback_add_listener(sync.get(), &kDone, &done);
    return waitUntil([&done] { return done; }, timeoutMs);
}

bool WaylandClient::waitUntil(const std::function<bool()>& done, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // One deadline for the whole wait; each pump gets what is left: with 500 ms and 320 ms spent,
    // pump(180).
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0 || !pump(int(left))) return false;
    }
    return wl_display_get_error(FDisplay) == 0;
}

}  // namespace platform::linux_
