#!/bin/sh
# `make run`: starts the program from the build tree on the desktop that runs (DISPLAY or
# WAYLAND_DISPLAY set). With none, it runs the program in a private virtual display with a tray
# host and a notification service (with-desktop.sh), in a temporary home of its own so that
# trying it never touches the user's settings, and keeps a picture of the tray in
# $BUILD/tray.png, grabbed with ImageMagick once the icon is there and again each minute until
# the program ends (Ctrl+C stops everything it started).
set -u
BUILD=${1:-build}
BIN="$BUILD/bin/tovra"
[ -x "$BIN" ] || { echo "no program at $BIN; run make first" >&2; exit 1; }

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$BIN"
fi

home=$(mktemp -d "${TMPDIR:-/tmp}/tovra-run-XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
trap 'exit 130' INT TERM HUP
echo "No desktop session: running QV Tovra in a private virtual display."
echo "Its settings go to a temporary home, $home, removed when it ends."
if ! command -v import >/dev/null 2>&1; then
    echo "No ImageMagick (import): no picture of the tray." >&2
fi
HOME="$home" XDG_CONFIG_HOME="$home/.config" TOVRA_SCREENSHOT="$BUILD/tray.png" \
    "$(dirname "$0")/with-desktop.sh" sh -c '
    if command -v dunst >/dev/null 2>&1; then dunst >/dev/null 2>&1 & notif=$!; fi
    "$0" & prog=$!
    trap "kill $prog 2>/dev/null" INT TERM HUP
    # The tray strip of with-desktop.sh: 200 x 24 pixels at the top right of 1280 x 800.
    grab() {
        command -v import >/dev/null 2>&1 || return 0
        for try in 1 2 3 4 5; do
            if import -silent -window root -crop 200x24+1080+0 +repage "$TOVRA_SCREENSHOT.new.png" \
                2>/dev/null; then
                mv "$TOVRA_SCREENSHOT.new.png" "$TOVRA_SCREENSHOT"
                echo "tray picture: $TOVRA_SCREENSHOT ($(date +%H:%M:%S))"
                return 0
            fi
            sleep "$try"
        done
        echo "no picture of the tray: the display did not answer" >&2
    }
    # First once the icon has its window in the tray.
    i=0
    while [ $i -lt 100 ] && kill -0 $prog 2>/dev/null &&
        [ -z "$(xdotool search --onlyvisible --pid $prog 2>/dev/null)" ]; do
        sleep 0.2; i=$((i + 1))
    done
    while kill -0 $prog 2>/dev/null; do
        sleep 1  # the face is drawn a moment after the window is mapped
        grab
        i=0
        while [ $i -lt 59 ] && kill -0 $prog 2>/dev/null; do sleep 1; i=$((i + 1)); done
    done
    wait $prog; rc=$?
    [ -n "${notif:-}" ] && kill $notif 2>/dev/null
    exit $rc
' "$BIN"
