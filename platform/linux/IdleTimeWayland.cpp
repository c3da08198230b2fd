// Idle notification from the compositor: ext-idle-notify-v1 where offered, else the KDE idle
// protocol (Plasma, and the wlroots desktops of Debian 12 such as sway 1.7).
#include "platform/linux/IdleTimeWayland.h"

#include <wayland-client.h>

#include <QSocketNotifier>

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"
#include "platform/linux/DesktopBus.h"
#include "platform/linux/QtLoop.h"
#include "platform/linux/WaylandClient.h"

namespace platform::linux_ {

struct WaylandIdle::Impl {
    std::unique_ptr<WaylandClient> client;
    uint32_t notifyMs = 0;
    bool idle = false;
    uint32_t idleSince = 0;  // monotonicMs of the last input, valid while `idle`
    bool broken = false;
    WaylandObject<wl_seat> seat{nullptr, wl_seat_destroy};
    WaylandObject<ext_idle_notifier_v1> notifier{nullptr, ext_idle_notifier_v1_destroy};
    WaylandObject<ext_idle_notification_v1> notification{nullptr, ext_idle_notification_v1_destroy};
    WaylandObject<org_kde_kwin_idle> kdeIdle{nullptr, org_kde_kwin_idle_destroy};
    WaylandObject<org_kde_kwin_idle_timeout> kdeTimeout{nullptr, org_kde_kwin_idle_timeout_release};
    std::unique_ptr<QSocketNotifier> readable;

    ~Impl() {
        // The proxies go before the connection that holds them.
        readable.reset();
        notification.reset();
        notifier.reset();
        kdeTimeout.reset();
        kdeIdle.reset();
        seat.reset();
    }

    void wentIdle() {
        idle = true;
        idleSince = monotonicMs() - notifyMs;
    }
    void resumed() { idle = false; }

    void handleArrived() {
        if (broken) return;
        if (!client->dispatchArrived()) {
            // The compositor went away: no more events will come, so nothing to watch.
            broken = true;
            readable->setEnabled(false);
        }
    }

    static constexpr ext_idle_notification_v1_listener kExt = {
        [](void* d, ext_idle_notification_v1*) { static_cast<Impl*>(d)->wentIdle(); },
        [](void* d, ext_idle_notification_v1*) { static_cast<Impl*>(d)->resumed(); }};
    static constexpr org_kde_kwin_idle_timeout_listener kKde = {
        [](void* d, org_kde_kwin_idle_timeout*) { static_cast<Impl*>(d)->wentIdle(); },
        [](void* d, org_kde_kwin_idle_timeout*) { static_cast<Impl*>(d)->resumed(); }};
};

WaylandIdle::WaylandIdle(std::unique_ptr<Impl> impl) : FImpl(std::move(impl)) {}
WaylandIdle::~WaylandIdle() = default;

std::unique_ptr<WaylandIdle> WaylandIdle::start(uint32_t notifyMs) {
    auto impl = std::make_unique<Impl>();
    impl->notifyMs = notifyMs;
    impl->client = WaylandClient::connect(kDesktopCallTimeoutMs);
    if (!impl->client) return nullptr;
    WaylandClient& c = *impl->client;
    // The standard protocol where offered. The tests run only the KDE route: Debian 12's sway
    // (1.7) predates the standard one, and no other compositor is started by them.
    bool ext = c.offers(&ext_idle_notifier_v1_interface);
    if (!ext && !c.offers(&org_kde_kwin_idle_interface)) return nullptr;
    impl->seat.reset(static_cast<wl_seat*>(c.bind(&wl_seat_interface, 1)));
    if (!impl->seat) return nullptr;
    if (ext) {
        impl->notifier.reset(static_cast<ext_idle_notifier_v1*>(c.bind(&ext_idle_notifier_v1_interface, 1)));
        impl->notification.reset(ext_idle_notifier_v1_get_idle_notification(
            impl->notifier.get(), notifyMs, impl->seat.get()));
        ext_idle_notification_v1_add_listener(impl->notification.get(), &Impl::kExt, impl.get());
    } else {
        impl->kdeIdle.reset(static_cast<org_kde_kwin_idle*>(c.bind(&org_kde_kwin_idle_interface, 1)));
        impl->kdeTimeout.reset(org_kde_kwin_idle_get_idle_timeout(impl->kdeIdle.get(),
                                                                  impl->seat.get(), notifyMs));
        org_kde_kwin_idle_timeout_add_listener(impl->kdeTimeout.get(), &Impl::kKde, impl.get());
    }
    if (!c.roundtrip(kDesktopCallTimeoutMs)) return nullptr;
    impl->readable = std::make_unique<QSocketNotifier>(c.fd(), QSocketNotifier::Read);
    Impl* raw = impl.get();
    QObject::connect(impl->readable.get(), &QSocketNotifier::activated, [raw] { raw->handleArrived(); });
    return std::unique_ptr<WaylandIdle>(new WaylandIdle(std::move(impl)));
}

std::optional<uint32_t> WaylandIdle::lastInputTick() {
    // Events the event loop has not seen yet (it is busy in this very tick) count as of now.
    FImpl->handleArrived();
    if (FImpl->broken) return std::nullopt;
    return FImpl->idle ? FImpl->idleSince : monotonicMs();
}

}  // namespace platform::linux_
