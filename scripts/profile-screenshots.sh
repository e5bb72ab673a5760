#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Screenshots of the profile menu and the Compare with Tracker dialog, as users see them:
# the demo's window under a virtual X server, read from its tracker (Get Parameter), two
# fields changed from the keyboard, the menu opened with Shift+F10, then Compare with
# Tracker chosen from it. Saved as docs/screenshots/profile-menu-<Language>.png and
# docs/screenshots/compare-dialog-<Language>.png. Every key goes to the window through
# the keyboard alone, as a user without a mouse would press it.
#   scripts/profile-screenshots.sh                  English and Russian
#   scripts/profile-screenshots.sh Turkish Spanish  those languages
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/lib/demo-under-x.sh
demo_under_x "$0" "$@"
shift

languages=("$@")
if ((${#languages[@]} == 0)); then
    languages=(English Russian)
fi

out=docs/screenshots
mkdir -p "$out"
source scripts/lib/demo-window.sh

# The screen around the window and every window shown over it (a menu may reach past its
# edge), without the capture time, so an unchanged screen gives the same file.
shoot() {
    local window=$1 file=$2 left top right bottom id
    eval "$(xdotool getwindowgeometry --shell "$window")"
    left=$X top=$Y right=$((X + WIDTH)) bottom=$((Y + HEIGHT))
    for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        if ((X < right && X + WIDTH > left && Y < bottom && Y + HEIGHT > top &&
            WIDTH < 1280)); then
            ((X < left)) && left=$X
            ((Y < top)) && top=$Y
            ((X + WIDTH > right)) && right=$((X + WIDTH))
            ((Y + HEIGHT > bottom)) && bottom=$((Y + HEIGHT))
        fi
    done
    left=$((left > 10 ? left - 10 : 0))
    top=$((top > 10 ? top - 10 : 0))
    import -window root -crop "$((right - left + 10))x$((bottom - top + 10))+${left}+${top}" \
        png:- | convert - +repage -strip "$file"
    echo "wrote $file"
}

for language in "${languages[@]}"; do
    start_demo "$language"
    window=$(wait_for_window '^Trelvin ')
    [[ -n "$window" ]] || { echo "$language: the window did not appear" >&2; exit 1; }
    xdotool windowfocus --sync "$window"

    # Get Parameter: Tab from the Burglar box (the first field) to the button, Space.
    xdotool key --delay 30 $(printf 'Tab %.0s' $(seq 26)) space
    dismiss_message || { echo "$language: no GET FINISH message" >&2; exit 1; }
    xdotool windowfocus --sync "$window"

    # Two changes for the comparison to show: the Burglar box turned over, and the APN
    # typed anew. Get Parameter gave its focus to Set Parameter (the next tab stop) while it
    # was disabled, 27 tab stops after the Burglar box; the APN field is 15 after it.
    xdotool key --delay 30 $(printf 'shift+Tab %.0s' $(seq 27)) space
    xdotool key --delay 30 $(printf 'Tab %.0s' $(seq 15)) ctrl+a
    xdotool type --delay 30 "fleet.example"

    # The profile menu, from the keyboard: Shift+F10 on the Burglar box.
    xdotool key --delay 30 $(printf 'shift+Tab %.0s' $(seq 15)) shift+F10
    sleep 1
    shoot "$window" "$out/profile-menu-$language.png"

    # Compare with Tracker: the last entry of the menu.
    xdotool key --delay 100 Up Return
    for _ in $(seq 100); do
        [[ "$(xdotool getwindowfocus -f)" != "$window" ]] && break
        sleep 0.1
    done
    dialog=$(xdotool getwindowfocus -f)
    [[ "$dialog" != "$window" ]] || { echo "$language: no compare dialog" >&2; exit 1; }
    sleep 1
    shoot "$dialog" "$out/compare-dialog-$language.png"
    xdotool key Escape

    stop_demo
done
