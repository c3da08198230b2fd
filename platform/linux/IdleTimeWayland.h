#pragma once
// Time of the last input as a Wayland compositor tells it: it announces "idle" once no input
// has come for a set time, and "resumed" at the next input.
#include <cstdint>
#include <memory>
#include <optional>

namespace platform::linux_ {

// 10000 ms: idle times under 10 s read as 0, longer ones are exact to the event's delivery.
// The program only asks whether a whole minute passed idle, and a longer timeout means fewer
// wake-ups while the user works in short bursts.
constexpr uint32_t kIdleNotifyMs = 10000;

class WaylandIdle {
public:
    // Watching on a connection of its own (events handled in the Qt event loop); null when
    // there is no compositor or it offers neither idle protocol.
    static std::unique_ptr<WaylandIdle> start(uint32_t notifyMs = kIdleNotifyMs);
    ~WaylandIdle();
    // Tick (monotonicMs) of the last input; none once the compositor is gone.
    std::optional<uint32_t> lastInputTick();

    struct Impl;

private:
    explicit WaylandIdle(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> FImpl;
};

}  // namespace platform::linux_
