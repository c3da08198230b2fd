#!/bin/sh
# with-wine.sh <prefix folder> <command...>: runs the command with one Wine server kept up
# for the whole run in the build tree's prefix, then stops that server.
# One server for all tests: a fresh server per test costs seconds each and now and then drops
# a client ("recvmsg: Connection reset by peer").
set -e
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(mkdir -p "$1" && cd "$1" && pwd)
shift
export WINEPREFIX="$prefix" WINEDEBUG=-all
# Wine must not put windows on the user's display: the window tests get a private one (without
# any display Wine creates no window at all).
unset DISPLAY WAYLAND_DISPLAY
# Every display and Wine desktop of the run has this one size: Wine keeps one set of monitors
# for the whole prefix, so a desktop of another size changes the screen that programs on every
# other desktop see (after a 640x480 desktop, the window tests found a 640x480 screen).
export TOVRA_WINE_SCREEN=1024x768
server=/usr/lib/wine/wineserver
[ -x "$server" ] || server=$(command -v wineserver)
xvfb_pid=""
xdir=$(mktemp -d)
# Set before anything is started, so that an interrupt at any point stops what was.
trap '"$server" -k 2>/dev/null || true; [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null; rm -rf "$xdir"' EXIT
trap 'exit 130' INT TERM
if command -v Xvfb >/dev/null 2>&1; then
    # -displayfd picks a free display number, so parallel runs never collide.
    Xvfb -displayfd 3 -screen 0 "${TOVRA_WINE_SCREEN}x24" -nolisten tcp 3>"$xdir/display" 2>/dev/null &
    xvfb_pid=$!
    i=0
    while [ ! -s "$xdir/display" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
    export DISPLAY=":$(cat "$xdir/display")"
fi
# A new prefix is made under a server of its own: let that one end with its first programs,
# so that the services of the prefix start below under the server kept for the run. Started
# earlier, they died with the first server and came back inside the first test's listing,
# holding its output pipe open until the listing timed out.
if [ ! -f "$prefix/system.reg" ]; then
    "$here/wine-run.sh" "$prefix" cmd /c exit </dev/null >/dev/null 2>&1 || true
    "$server" -w || true
fi
"$server" -p || true
# Creates the prefix on first use. Wine's background services start with the first program:
# their standard streams must not be a test's pipe, or ctest waits for them to close long
# after the test ended.
"$here/wine-run.sh" "$prefix" cmd /c exit </dev/null >/dev/null 2>&1
# Wine closes a desktop a second after its last program has gone and starts it again for the
# next one, and a test that starts just then can end at once without a word. An idle cmd,
# reading a pipe that this script holds open, keeps the desktop up for the whole run.
mkfifo "$xdir/hold"
"$here/wine-run.sh" "$prefix" cmd <"$xdir/hold" >/dev/null 2>&1 &
exec 4>"$xdir/hold"
"$@" 4>&-
