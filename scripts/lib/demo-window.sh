# SPDX-FileCopyrightText: 2026 The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# The demo's window under a virtual X server, for the screenshot scripts: a program folder
# of its own per language (the demo, a Player.ini naming the language, the Lang folder),
# as an installed program has it. Source it; it sets `work` and `demo_pid` and cleans up
# on exit.

work=$(mktemp -d "${TMPDIR:-/tmp}/quarnel-shots.XXXXXX")
demo_pid=
demo_cleanup() {
    if [[ -n "$demo_pid" ]]; then
        kill "$demo_pid" 2>/dev/null || true
        wait "$demo_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap demo_cleanup EXIT

# Waits up to 30 s for a visible window whose title matches $1 and prints its ID.
wait_for_window() {
    timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -n 1
}

# A settings file as the program reads it: UTF-16LE with a byte-order mark, CR LF.
write_settings() {
    {
        printf '\xff\xfe'
        printf '[SETUP]\r\nLanguage=%s\r\nHideFirmwareUpdate=0\r\n' "$2" |
            iconv -f UTF-8 -t UTF-16LE
    } >"$1"
}

# Starts the demo in a program folder of its own with data/Lang/$1.ini as its language;
# leaves its process ID in demo_pid.
start_demo() {
    local language=$1 dir="$work/$1"
    [[ -f "data/Lang/$language.ini" ]] || { echo "no data/Lang/$language.ini" >&2; return 1; }
    mkdir -p "$dir/Lang"
    cp build/default/bin/quarnel-demo "$dir/"
    cp "data/Lang/$language.ini" "$dir/Lang/"
    write_settings "$dir/Player.ini" "$language.ini"
    "$dir/quarnel-demo" &
    demo_pid=$!
}

stop_demo() {
    kill "$demo_pid"
    wait "$demo_pid" 2>/dev/null || true
    demo_pid=
}

# Presses Space in the message box the window shows (its caption is the program's name)
# and waits until it has gone.
dismiss_message() {
    local box
    box=$(wait_for_window '^quarnel-demo$')
    [[ -n "$box" ]] || { echo "no message box appeared" >&2; return 1; }
    xdotool windowfocus --sync "$box" key space
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name '^quarnel-demo$' >/dev/null || break
        sleep 0.1
    done
}
