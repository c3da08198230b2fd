#!/bin/sh
# Runs a command inside a private Wayland session: headless sway (no screen, no input devices)
# and, unless the first argument is --bare, a private D-Bus session bus with waybar as tray host.
# sway refuses to run as root, so as root the session runs as the unprivileged user
# $TOVRA_SWAY_USER (default nobody) with a runtime folder of its own; the command itself runs
# as the caller and finds that user in TOVRA_SWAY_USER (empty when not root). Stops exactly what
# it started, whatever way the command ends. Exits 77 when sway is not installed.
set -u
bare=""
[ "${1:-}" = "--bare" ] && { bare=1; shift; }
command -v sway >/dev/null 2>&1 || { echo "with-sway: sway is not installed" >&2; exit 77; }

started=""
cleanup() {
    for pid in $started; do kill "$pid" 2>/dev/null; done
    for pid in $started; do wait "$pid" 2>/dev/null; done
    [ -n "${tmpdir:-}" ] && rm -rf "$tmpdir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

tmpdir=$(mktemp -d)
chmod 755 "$tmpdir"
if [ "$(id -u)" -eq 0 ]; then
    user="${TOVRA_SWAY_USER:-nobody}"
    group=$(id -gn "$user")
    # A prefix, not a function: the pid of "$as_user prog &" must be the program's own.
    as_user="setpriv --reuid=$user --regid=$group --clear-groups --"
else
    user=""
    as_user=""
fi
runtime="$tmpdir/runtime"
home="$tmpdir/home"
mkdir -m 700 "$runtime" "$home"
[ -n "$user" ] && chown "$user:$group" "$runtime" "$home"

export LANG=C.UTF-8
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export XDG_RUNTIME_DIR="$runtime"
export XDG_SESSION_TYPE=wayland
export TOVRA_SWAY_USER="$user"
export TOVRA_SWAY_HOME="$home"
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK

# Waits (up to 10 s, for a loaded machine) until the file $1 exists and is not empty.
wait_file() {
    i=0
    while [ ! -s "$1" ] && [ ! -S "$1" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
    [ -s "$1" ] || [ -S "$1" ]
}

if [ -z "$bare" ] && command -v dbus-daemon >/dev/null 2>&1; then
    # Open to every user: the test driver (root) and the session's user share it.
    cat >"$tmpdir/bus.conf" <<CONF
<busconfig>
  <type>session</type>
  <listen>unix:path=$runtime/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    chmod 644 "$tmpdir/bus.conf"
    $as_user dbus-daemon --config-file="$tmpdir/bus.conf" --nofork --nopidfile 2>/dev/null &
    started="$started $!"
    wait_file "$runtime/bus" || { echo "with-sway: the bus did not start" >&2; exit 1; }
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus"
fi

printf 'xwayland disable\noutput * resolution 1280x800\n' >"$tmpdir/sway.conf"
chmod 644 "$tmpdir/sway.conf"
WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman HOME="$home" \
    $as_user sway -c "$tmpdir/sway.conf" >"$tmpdir/sway.log" 2>&1 &
started="$started $!"
i=0
while [ -z "$(ls "$runtime" | grep '^wayland-[0-9]*$')" ] && [ $i -lt 200 ]; do
    sleep 0.05
    i=$((i + 1))
done
display=$(ls "$runtime" | grep '^wayland-[0-9]*$' | head -n 1)
[ -n "$display" ] || { echo "with-sway: sway did not start:" >&2; cat "$tmpdir/sway.log" >&2; exit 1; }
export WAYLAND_DISPLAY="$display"
export SWAYSOCK="$(ls "$runtime"/sway-ipc.*.sock | head -n 1)"

if [ -z "$bare" ] && command -v waybar >/dev/null 2>&1; then
    # A bar with only the tray: waybar is then the StatusNotifierWatcher and host.
    cat >"$tmpdir/waybar.json" <<CONF
{ "layer": "top", "position": "top", "height": 24, "modules-right": ["tray"],
  "tray": { "icon-size": 16, "spacing": 4 } }
CONF
    printf '* { font-size: 12px; }\n' >"$tmpdir/waybar.css"
    chmod 644 "$tmpdir/waybar.json" "$tmpdir/waybar.css"
    export TOVRA_WAYBAR="waybar -c $tmpdir/waybar.json -s $tmpdir/waybar.css"
    HOME="$home" GDK_BACKEND=wayland $as_user $TOVRA_WAYBAR >"$tmpdir/waybar.log" 2>&1 &
    started="$started $!"
    export TOVRA_TRAY_HOST_PID=$!
    # The toolkit asks once, at the program's start, whether a StatusNotifierItem host runs.
    i=0
    until dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher \
            /StatusNotifierWatcher org.freedesktop.DBus.Properties.Get \
            string:org.kde.StatusNotifierWatcher string:IsStatusNotifierHostRegistered \
            2>/dev/null | grep -q 'boolean true'; do
        [ $i -ge 600 ] && { echo "with-sway: waybar did not start:" >&2; cat "$tmpdir/waybar.log" >&2; exit 1; }
        sleep 0.05
        i=$((i + 1))
    done
fi

"$@"
