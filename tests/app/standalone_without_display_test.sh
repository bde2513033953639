#!/usr/bin/env bash
# Starts the real program where no X server answers: it must end by itself with status 1 and a
# line saying why, instead of crashing while placing its window.
set -u
program="$1"
home=$(mktemp -d /tmp/tonvane-no-display-XXXXXX)
trap 'rm -rf "$home"' EXIT

HOME="$home" DISPLAY=":4711" timeout 60 "$program" > "$home/out.txt" 2>&1
status=$?
if [ "$status" != "1" ]; then
    echo "expected status 1 without a display, got $status" >&2
    cat "$home/out.txt" >&2
    exit 1
fi
if ! grep -q "no display to show the window on" "$home/out.txt"; then
    echo "no message saying why the program ended:" >&2
    cat "$home/out.txt" >&2
    exit 1
fi
echo "without a display the program ended with status 1 and said why"
