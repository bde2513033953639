#!/usr/bin/env bash
# Starts the real program with a fresh HOME and asks it to quit (SIGTERM) while its first start
# is still under way: it must end with status 0. A second start must then leave every slot file
# in place and no temporary file of an interrupted write, and quit cleanly too.
set -u
source "$(dirname "$0")/standalone_window.sh"
program="$1"
home=$(mktemp -d /tmp/tonvane-quit-early-XXXXXX)
trap 'rm -rf "$home"' EXIT
storage="$home/Documents/Osterlit"

if [ -z "${DISPLAY:-}" ]; then
    echo "no X display: run the tests under xvfb-run" >&2
    exit 1
fi
for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE \
            _NET_WM_WINDOW_TYPE _NET_WM_STATE _NET_WM_STATE_HIDDEN; do
    xprop -root -f "$atom" 8s -set "$atom" "" > /dev/null 2>&1
done

# Waits (at most 60 s) for the program to end; sets `status` (a number, or "timeout").
wait_for_end() {
    for _ in $(seq 1 600); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$1" 2>/dev/null; then
        kill -KILL "$1"
        status=timeout
        return
    fi
    wait "$1"
    status=$?
}

# First start: the log's first line is written while the model is being built, after the quit
# handling is in place; the quit is sent as soon as it is there.
HOME="$home" "$program" > "$home/stdout1.txt" 2>&1 &
pid=$!
for _ in $(seq 1 3000); do
    [ -s "$storage/tonvane.txt" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
done
kill -TERM "$pid"
wait_for_end "$pid"
if [ "$status" != "0" ]; then
    echo "quit during the first start: status $status" >&2
    cat "$home/stdout1.txt" >&2
    exit 1
fi

# What a start ended harder (power loss) leaves: a slot file missing, a hidden temporary file of
# the write under way; and a slot file the user changed, which must stay as it is.
patches="$storage/Tonvane-Derid/patches"
mkdir -p "$patches"
rm -f "$patches/Patch_516.xml"
printf 'half a patch' > "$patches/.Patch_516_temp3f2a1c.xml"
printf '<?xml version="1.0"?>\n<Tonvane-DeridPatches><Patch index="3" name="Mine"/></Tonvane-DeridPatches>\n' \
    > "$patches/Patch_3.xml"
cp "$patches/Patch_3.xml" "$home/mine.xml"

# Second start: its own window appears (other copies may run on this display), then it quits.
HOME="$home" "$program" > "$home/stdout2.txt" 2>&1 &
pid=$!
if ! wait_for_program_window "$pid"; then
    echo "the program's window did not appear" >&2
    kill -KILL "$pid" 2>/dev/null
    cat "$home/stdout2.txt" >&2
    exit 1
fi
kill -TERM "$pid"
wait_for_end "$pid"
if [ "$status" != "0" ]; then
    echo "second start: status $status" >&2
    cat "$home/stdout2.txt" >&2
    exit 1
fi

count=$(find "$patches" -maxdepth 1 -name 'Patch_*.xml' -not -name '.*' | wc -l)
if [ "$count" -ne 1024 ]; then
    echo "expected 1024 slot files, found $count" >&2
    exit 1
fi
temps=$(find "$patches" -maxdepth 1 -name '.*_temp*' | wc -l)
if [ "$temps" -ne 0 ]; then
    echo "temporary files left:" >&2
    find "$patches" -maxdepth 1 -name '.*_temp*' >&2
    exit 1
fi
if ! cmp -s "$patches/Patch_3.xml" "$home/mine.xml"; then
    echo "the user's slot file was changed" >&2
    exit 1
fi
echo "quit during the first start ended cleanly; the second start completed the slot files"
