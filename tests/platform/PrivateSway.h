#pragma once
// A private headless sway session (scripts/with-sway.sh --bare) for the Wayland backends: while
// the object lives, WAYLAND_DISPLAY, XDG_SESSION_TYPE and SWAYSOCK point to it.
#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/platform/TestEnv.h"

namespace testenv {

class PrivateSway {
public:
    explicit PrivateSway(bool logRequests = false);
    ~PrivateSway();
    bool running() const { return FPid > 0 && !FSocket.empty(); }
    // swaymsg's output for `args` (e.g. {"-t", "get_outputs"}).
    std::string swaymsg(const std::vector<std::string>& args) const;
    // What sway wrote to its standard error; with `logRequests` it holds every request it
    // received (WAYLAND_DEBUG=server).
    std::string log() const;
    // Ends the session now (the compositor going away under a running program).
    void stop();

private:
    pid_t FPid = -1;
    int FStdin = -1;
    std::string FSocket;
    std::string FIpc;
    std::string FLog;
    ScopedEnv FEnv;
};

}  // namespace testenv
