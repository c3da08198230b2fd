#!/bin/sh
# Runs a program of the Windows build under Wine: wine-run.sh <prefix folder> <program> [args].
# The prefix is private to the build tree (nothing lands in ~/.wine) and is created once.
set -e
prefix=$1
shift
export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installer dialogs while the prefix is made.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# Debian keeps wine64 in Wine's own library folder, off PATH.
wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
export WINELOADER="$wine"
if [ ! -f "$prefix/system.reg" ]; then
    mkdir -p "$prefix"
    (
        flock 9
        [ -f "$prefix/system.reg" ] || "$wine" wineboot --init </dev/null >/dev/null 2>&1
    ) 9>"$prefix.lock"
fi
exec "$wine" "$@"
