/*
 * Starts a private headless sway session in a child process, reads from a pipe the three lines its
 * shell prints (the Wayland socket path, the IPC socket and the log path), and exports the first
 * two through a scoped environment. The child's standard input pipe stays open in this process,
 * and stop() closes it and then reaps the child. log() and swaymsg() use the paths read at start.
 */
#include "tests/platform/PrivateSway.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <string.h>
#include <unistd.h>

extern char** environ;

namespace testenv {

PrivateSway::PrivateSway(bool logRequests) {
    int out[2], in[2];
    if (pipe(out) != 0) return;
    if (pipe(in) != 0) {
        close(out[0]);
        close(out[1]);
        return;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    // The session lasts until its standard input closes: at stop(), or when this process dies.
    char* argv[] = {const_cast<char*>(TOVRA_WITH_SWAY), const_cast<char*>("--bare"),
                    const_cast<char*>("sh"), const_cast<char*>("-c"),
                    const_cast<char*>("echo \"$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY\"; "
                                      "echo \"$SWAYSOCK\"; echo \"${XDG_RUNTIME_DIR%/*}/sway.log\"; "
                                      "exec cat >/dev/null"),
                    nullptr};
    // Only the compositor logs: libwayland's clients look for "client" in the variable.
    std::vector<char*> env;
    // The environment keeps a pointer into this string, so it must live until posix_spawn returns.
    std::string debug = "WAYLAND_DEBUG=server";
    for (char** e = environ; *e; ++e)
        if (strncmp(*e, "WAYLAND_DEBUG=", 14) != 0) env.push_back(*e);
    if (logRequests) env.push_back(debug.data());
    env.push_back(nullptr);
    if (posix_spawn(&FPid, argv[0], &fa, nullptr, argv, env.data()) != 0) FPid = -1;
    posix_spawn_file_actions_destroy(&fa);
    // The parent drops the child's ends so that read returns end-of-file if the child exits before
    // printing.
    close(in[0]);
    close(out[1]);
    FStdin = in[1];
    std::string lines[3];
    char c;
    for (auto& line : lines)
        while (FPid > 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    // A missing socket or IPC line leaves FSocket empty, so running() reports false.
    if (lines[0].empty() || lines[1].empty()) return;
    FSocket = lines[0];
    FIpc = lines[1];
    FLog = lines[2];
    // An absolute WAYLAND_DISPLAY: the session's runtime folder is not this process's.
    FEnv.set("WAYLAND_DISPLAY", FSocket);
    FEnv.set("XDG_SESSION_TYPE", "wayland");
    FEnv.set("SWAYSOCK", FIpc);
}

PrivateSway::~PrivateSway() { stop(); }

void PrivateSway::stop() {
    // Closing stdin first ends the session's cat. Waiting before closing would block for good.
    if (FStdin >= 0) close(FStdin);
    FStdin = -1;
    if (FPid > 0) waitpid(FPid, nullptr, 0);
    FPid = -1;
}

std::string PrivateSway::log() const { return FLog.empty() ? std::string() : readText(FLog); }

std::string PrivateSway::swaymsg(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{"/usr/bin/swaymsg", "-s", FIpc};
    argv.insert(argv.end(), args.begin(), args.end());
    return runCapture(argv);
}

}  // namespace testenv
