#include "platform/linux/MonitorPowerWayland.h"

#include <wayland-client.h>

#include <vector>

#include "kde-dpms-client-protocol.h"
#include "platform/linux/DesktopBus.h"
#include "platform/linux/WaylandClient.h"
#include "wlr-output-power-management-unstable-v1-client-protocol.h"

namespace platform::linux_ {
namespace {

using Outputs = std::vector<WaylandObject<wl_output>>;

Outputs bindOutputs(WaylandClient& c) {
    Outputs outputs;
    for (void* p : c.bindAll(&wl_output_interface, 1))
        outputs.emplace_back(static_cast<wl_output*>(p), wl_output_destroy);
    return outputs;
}

bool wlroots(WaylandClient& c, bool on) {
    WaylandObject<zwlr_output_power_manager_v1> manager(
        static_cast<zwlr_output_power_manager_v1*>(c.bind(&zwlr_output_power_manager_v1_interface, 1)),
        zwlr_output_power_manager_v1_destroy);
    if (!manager) return false;
    Outputs outputs = bindOutputs(c);
    if (outputs.empty()) return false;
    // Each output reports its mode at once and again when the switch has been made.
    struct Power {
        WaylandObject<zwlr_output_power_v1> object{nullptr, zwlr_output_power_v1_destroy};
        uint32_t wanted = 0;
        bool done = false;
        bool failed = false;
    };
    static constexpr zwlr_output_power_v1_listener kListener = {
        [](void* d, zwlr_output_power_v1*, uint32_t mode) {
            auto* p = static_cast<Power*>(d);
            p->done = mode == p->wanted;
        },
        // Another client holds the output, or it went away meanwhile.
        [](void* d, zwlr_output_power_v1*) { static_cast<Power*>(d)->failed = true; }};
    std::vector<Power> powers(outputs.size());
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        Power& p = powers[i];
        p.wanted = on ? ZWLR_OUTPUT_POWER_V1_MODE_ON : ZWLR_OUTPUT_POWER_V1_MODE_OFF;
        p.object.reset(zwlr_output_power_manager_v1_get_output_power(manager.get(), outputs[i].get()));
        zwlr_output_power_v1_add_listener(p.object.get(), &kListener, &p);
        zwlr_output_power_v1_set_mode(p.object.get(), p.wanted);
    }
    auto settled = [&powers] {
        for (const Power& p : powers)
            if (!p.done && !p.failed) return false;
        return true;
    };
    if (!c.waitUntil(settled, kDesktopCallTimeoutMs)) return false;
    for (const Power& p : powers)
        if (p.failed) return false;
    return true;
}

bool kde(WaylandClient& c, bool on) {
    WaylandObject<org_kde_kwin_dpms_manager> manager(
        static_cast<org_kde_kwin_dpms_manager*>(c.bind(&org_kde_kwin_dpms_manager_interface, 1)),
        org_kde_kwin_dpms_manager_destroy);
    if (!manager) return false;
    Outputs outputs = bindOutputs(c);
    std::vector<WaylandObject<org_kde_kwin_dpms>> dpms;
    for (auto& output : outputs) {
        dpms.emplace_back(org_kde_kwin_dpms_manager_get(manager.get(), output.get()),
                          org_kde_kwin_dpms_release);
        org_kde_kwin_dpms_set(dpms.back().get(), on ? ORG_KDE_KWIN_DPMS_MODE_ON : ORG_KDE_KWIN_DPMS_MODE_OFF);
    }
    return !outputs.empty() && c.roundtrip(kDesktopCallTimeoutMs);
}

}  // namespace

bool waylandMonitorPower(bool on) {
    // wlroots' protocol first (sway and the other wlroots desktops), then KDE's. The tests run
    // only the first, under sway: KDE's is offered by KWin alone, which they do not start, so
    // that route rests on the protocol's description.
    // A connection per switch (twice a cycle): nothing to keep open between them.
    auto client = WaylandClient::connect(kDesktopCallTimeoutMs);
    if (!client) return false;
    return wlroots(*client, on) || kde(*client, on);
}

}  // namespace platform::linux_
