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
# The tests need no display; Wine must not put windows on the user's one.
unset DISPLAY WAYLAND_DISPLAY
server=/usr/lib/wine/wineserver
[ -x "$server" ] || server=$(command -v wineserver)
"$server" -p || true
trap '"$server" -k 2>/dev/null || true' EXIT
trap 'exit 130' INT TERM
# Creates the prefix on first use. Wine's background services start with the first program:
# their standard streams must not be a test's pipe, or ctest waits for them to close long
# after the test ended.
"$here/wine-run.sh" "$prefix" cmd /c exit </dev/null >/dev/null 2>&1
"$@"
