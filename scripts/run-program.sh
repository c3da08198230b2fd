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
    # The tray strip of with-desktop.sh: 200 x 24 pixels at the top right of 1280 x 800,
    # grabbed to $TOVRA_SCREENSHOT.new.png.
    take() {
        for try in 1 2 3 4 5; do
            import -silent -window root -crop 200x24+1080+0 +repage "$TOVRA_SCREENSHOT.new.png" \
                2>/dev/null && return 0
            sleep "$try"
        done
        echo "no picture of the tray: the display did not answer" >&2
        return 1
    }
    # Whether the grab shows an icon: more than 60 pixels (a 16 x 16 face less its digits)
    # unlike the background of the tray, whose left end stays empty.
    drawn() {
        bg=$(convert "$TOVRA_SCREENSHOT.new.png" -format "%[pixel:p{0,0}]" info: 2>/dev/null) &&
        [ "$(convert "$TOVRA_SCREENSHOT.new.png" -fuzz 2% -fill black -opaque "$bg" \
            -fill white +opaque black -format "%[fx:int(mean*w*h)]" info: 2>/dev/null \
            || echo 0)" -gt 60 ]
    }
    keep() {
        mv "$TOVRA_SCREENSHOT.new.png" "$TOVRA_SCREENSHOT"
        echo "tray picture: $TOVRA_SCREENSHOT ($(date +%H:%M:%S))"
    }
    if command -v import >/dev/null 2>&1; then
        # The first once the face is in the grab (up to a minute on a loaded machine).
        i=0
        until take && drawn; do
            if ! kill -0 $prog 2>/dev/null || [ $i -ge 300 ]; then
                echo "no picture of the tray: no icon showed in it" >&2
                break
            fi
            sleep 0.2; i=$((i + 1))
        done
        [ $i -lt 300 ] && kill -0 $prog 2>/dev/null && keep
        # Then one a minute until the program ends.
        while kill -0 $prog 2>/dev/null; do
            i=0
            while [ $i -lt 60 ] && kill -0 $prog 2>/dev/null; do sleep 1; i=$((i + 1)); done
            kill -0 $prog 2>/dev/null && take && keep
        done
    fi
    wait $prog; rc=$?
    [ -n "${notif:-}" ] && kill $notif 2>/dev/null
    exit $rc
' "$BIN"
