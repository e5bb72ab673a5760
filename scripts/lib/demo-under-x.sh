# SPDX-FileCopyrightText: 2026 The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# For the screenshot scripts: builds the demo and its data, then runs the calling script
# again under a virtual X server with --under-x in front of its arguments. Called with the
# script's own arguments; returns (having shifted nothing) only when already under X.
#   source scripts/lib/demo-under-x.sh; demo_under_x "$0" "$@"; shift
demo_under_x() {
    local script=$1
    shift
    if [[ "${1:-}" == --under-x ]]; then
        return 0
    fi
    scripts/install-deps.sh window tests
    cmake --preset default >/dev/null
    cmake --build --preset default --target quarnel-demo quarnel_data --parallel "$(nproc)"
    exec xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" "$script" --under-x "$@"
}
