#!/usr/bin/env bash
# Starts the real program with a private HOME, waits for its window to be shown, asks it to
# quit as the system does (SIGTERM, or the signal named second: HUP, as a closed terminal
# sends it) and checks that it quits cleanly, having written its log and its settings.
set -u
source "$(dirname "$0")/standalone_window.sh"
program="$1"
signal="${2:-TERM}"
home=$(mktemp -d /tmp/tonvane-standalone-XXXXXX)
trap 'rm -rf "$home"' EXIT

if [ -z "${DISPLAY:-}" ]; then
    echo "no X display: run the tests under xvfb-run" >&2
    exit 1
fi

# A bare X server (no window manager) lacks the window-manager atoms that JUCE only looks up;
# setting a root property of each name interns it (the test server runs with -noreset).
for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE \
            _NET_WM_WINDOW_TYPE _NET_WM_STATE _NET_WM_STATE_HIDDEN; do
    xprop -root -f "$atom" 8s -set "$atom" "" > /dev/null 2>&1
done

# The holder's settings from an earlier run, whose audio set-up the library's own XML parser
# would never return from (a processing instruction inside an element): the start drops that
# value and keeps the file.
mkdir -p "$home/.config/Tonvane-Derid"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="audioSetup" val="&lt;DEVICESETUP&gt;&lt;?x?&gt;a&lt;/DEVICESETUP&gt;"/>\n  <VALUE name="shouldMuteInput" val="1"/>\n</PROPERTIES>\n' \
    > "$home/.config/Tonvane-Derid/Tonvane-Derid.settings"

HOME="$home" "$program" > "$home/stdout.txt" 2>&1 &
pid=$!

if ! wait_for_program_window "$pid"; then
    echo "the program's window did not appear" >&2
    kill -KILL "$pid" 2>/dev/null
    cat "$home/stdout.txt" >&2
    exit 1
fi
# While the holder builds its window, a short-lived native window of the same name can show
# before it is made again: take the window that is still there and has a size to report. The
# window takes its size first and is placed after it (on a loaded machine the two can be seen
# apart), so wait for both.
# A fresh home starts with the sub panel closed: the main window's 1700 x 880 client area, or,
# on a smaller screen, that area zoomed down to fit the screen, the window wholly on it.
read -r screen_w screen_h <<< "$(xdotool getdisplaygeometry)"
fits() {
    local w=$1 h=$2 x=$3 y=$4
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$screen_w" ] && [ $((y + h)) -le "$screen_h" ] || return 1
    if [ "$screen_w" -ge 1700 ] && [ "$screen_h" -ge 880 ]; then
        [ "$w" -eq 1700 ] && [ "$h" -eq 880 ]
    else
        # The client area keeps its proportions, to the rounding of a pixel or two.
        local skew=$((w * 880 - h * 1700))
        [ "${skew#-}" -le 3400 ] && [ "$w" -ge 600 ]
    fi
}
geometry=""
ok=0
for _ in $(seq 1 100); do
    window=$(program_windows "$pid" | tail -n 1)
    if [ -n "$window" ] && geometry=$(xdotool getwindowgeometry "$window" 2>/dev/null); then
        size=$(echo "$geometry" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
        position=$(echo "$geometry" | sed -n 's/.*Position: \([-0-9]*\),\([-0-9]*\).*/\1 \2/p')
        read -r w h <<< "$size"
        read -r x y <<< "$position"
        if [ -n "$w" ] && [ -n "$x" ] && fits "$w" "$h" "$x" "$y"; then
            ok=1
            break
        fi
    fi
    sleep 0.1
done
echo "window $window visible: $geometry (screen ${screen_w}x${screen_h})"
if [ "$ok" -ne 1 ]; then
    echo "expected the main window at 1700x880, or zoomed down to fit, wholly on the screen" >&2
    kill -KILL "$pid" 2>/dev/null
    exit 1
fi

kill -"$signal" "$pid"
for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "the program did not quit within 30 s" >&2
    kill -KILL "$pid"
    exit 1
fi
wait "$pid"
status=$?
if [ "$status" -ne 0 ]; then
    echo "the program exited with status $status after SIG$signal" >&2
    cat "$home/stdout.txt" >&2
    exit 1
fi

log="$home/Documents/Osterlit/tonvane.txt"
if [ ! -f "$log" ]; then
    echo "no log at $log" >&2
    exit 1
fi
versions=$(grep -c ' Version: 2\.1\.1; ' "$log")
if [ "$versions" -ne 1 ]; then
    echo "expected one version line, found $versions:" >&2
    cat "$log" >&2
    exit 1
fi
if [ ! -f "$home/.config/Tonvane-Derid/Tonvane-Derid.settings" ]; then
    echo "the holder's settings were not saved on SIG$signal" >&2
    find "$home" -type f >&2
    exit 1
fi
if [ -e "$home/.config/Tonvane-Derid/Tonvane-Derid.settings.bad" ] ||
    ! grep -q 'Cannot read the audio set-up in .*Tonvane-Derid.settings' "$log"; then
    echo "the holder's settings with an unreadable audio set-up were not kept with that value dropped" >&2
    cat "$log" >&2
    exit 1
fi
# The bitmap skin's pictures are drawn by the build beside the program; a fresh home has no
# shared copy, so the program finds them there and reports no missing picture.
if [ ! -f "$(dirname "$program")/assets/Moonlight/knob_big.png" ]; then
    echo "no skin pictures beside the program" >&2
    exit 1
fi
if grep -q 'Cannot load asset' "$home/stdout.txt"; then
    echo "the program reported missing skin pictures:" >&2
    grep 'Cannot load asset' "$home/stdout.txt" >&2
    exit 1
fi
echo "started, showed its window and quit cleanly on SIG$signal"
