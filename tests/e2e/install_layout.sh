#!/bin/sh
# `cmake --install` into a prefix with a space, quotes, a dollar and non-Latin letters: the
# program in bin/, its files in share/qv-tovra/, the desktop entry naming the program by a
# correctly quoted full path, the icons, the metadata and the manual page.
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/pré fix \"q\" \$HOME"
cmake --install "$build" --prefix "$prefix" >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
fail() { echo "FAILED: $*"; exit 1; }

[ -x "$prefix/bin/tovra" ] && [ ! -L "$prefix/bin/tovra" ] || fail "no executable in bin/"
[ -e "$prefix/lib" ] && fail "something was installed in lib/"
share="$prefix/share/qv-tovra"
for f in "$build"/bin/*.lng "$build"/bin/alarm.mp3; do
    [ -e "$f" ] || continue
    [ -f "$share/$(basename "$f")" ] || fail "$(basename "$f") not in share/qv-tovra/"
done
ls "$share"/*.lng >/dev/null 2>&1 || fail "no translations installed"
[ -f "$share/help/index.html" ] || fail "no guide in share/qv-tovra/help/"
[ -e "$share/help.chm" ] && fail "the Windows help file was installed"
ls -R "$prefix" | grep -q '_tests$' && fail "test programs were installed"
[ -f "$prefix/share/icons/hicolor/scalable/apps/qv-tovra.svg" ] || fail "no scalable icon"
for size in 16 22 24 32 48 64 128 256; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/qv-tovra.png"
    [ -f "$png" ] || fail "no ${size}x${size} icon"
    # Width and height: big-endian words at bytes 16 and 20 of the PNG header.
    dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
    [ "$dims" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $dims"
done
[ -f "$prefix/share/metainfo/org.example.qv_tovra.metainfo.xml" ] || fail "no AppStream metadata"
[ -f "$prefix/share/man/man1/tovra.1.gz" ] || fail "no manual page"
[ -f "$prefix/share/doc/qv-tovra/copyright" ] || fail "no copyright file"
entry="$prefix/share/applications/qv-tovra.desktop"
[ -f "$entry" ] || fail "no desktop entry"
grep -qx 'Name=QV Tovra' "$entry" || fail "entry has no Name"
grep -qx 'Icon=qv-tovra' "$entry" || fail "entry has no Icon"
# The value unescaped twice, as a desktop reads it: the quoted full path of bin/tovra.
exec_line=$(sed -n 's/^Exec=//p' "$entry")
expected="\"$(printf '%s' "$prefix/bin/tovra" | sed 's/[\\"`$]/\\&/g')\""
expected=$(printf '%s' "$expected" | sed 's/%/%%/g; s/\\/\\\\/g')
[ "$exec_line" = "$expected" ] || fail "Exec=$exec_line, expected Exec=$expected"
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$entry" || fail "desktop entry does not validate"
fi
echo "install layout ok"
