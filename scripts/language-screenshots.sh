#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes one screenshot per shipped language: the demo's window after Get Parameter, under a
# virtual X server, saved as docs/screenshots/<Language>.png (Lang/Russian.ini gives
# Russian.png). With arguments it makes only those languages:
#   scripts/language-screenshots.sh                 every file in data/Lang
#   scripts/language-screenshots.sh Russian Turkish
# Each language runs in a program folder of its own (the demo, a Player.ini naming the
# language, the Lang folder), as an installed program would.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/lib/demo-under-x.sh
demo_under_x "$0" "$@"
shift

languages=("$@")
if ((${#languages[@]} == 0)); then
    for file in data/Lang/*.ini; do
        languages+=("$(basename "$file" .ini)")
    done
fi

out=docs/screenshots
mkdir -p "$out"
source scripts/lib/demo-window.sh

for language in "${languages[@]}"; do
    start_demo "$language"
    window=$(wait_for_window '^Trelvin ')
    [[ -n "$window" ]] || { echo "$language: the window did not appear" >&2; exit 1; }

    # Get Parameter is the first button in the window's top-left corner: 40, 20 lies on it
    # whatever the font's dialog units come to. The mouse then leaves the window.
    xdotool mousemove --window "$window" 40 20 click 1 mousemove 0 0
    dismiss_message || { echo "$language: no GET FINISH message" >&2; exit 1; }
    sleep 0.5  # let the window repaint where the box was

    # -strip leaves out the capture time, so an unchanged window gives the same file.
    import -window "$window" png:- | convert - -strip "$out/$language.png"
    echo "wrote $out/$language.png"

    stop_demo
done
