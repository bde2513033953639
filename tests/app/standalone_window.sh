# Sourced by the scripts that start the real program. Other copies of the program may run on
# the same X server, and their windows come and go while we look: searches are tied to one
# process and retried, since a window vanishing mid-search ends xdotool with an X error.

# Prints the ids of the visible main windows of process $1 (nothing if none).
program_windows() {
    xdotool search --all --onlyvisible --pid "$1" --name '^Tonvane-Derid$' 2>/dev/null
}

# Waits (at most 60 s) until process $1 shows its main window; fails if it does not or the
# process ends first.
wait_for_program_window() {
    for _ in $(seq 1 600); do
        [ -n "$(program_windows "$1")" ] && return 0
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
