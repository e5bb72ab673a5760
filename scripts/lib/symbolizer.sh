# SPDX-FileCopyrightText: 2026 The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# The sanitisers name the frames of their reports with llvm-symbolizer, found on PATH.
# Without it a report is a column of addresses, and no suppression by function name
# (tests/tsan.supp, tests/lsan.supp) matches: a sanitised run without it must not start.
# Source this file, then: require_symbolizer WHAT
require_symbolizer() {
    if ! command -v llvm-symbolizer >/dev/null; then
        echo "$1 needs llvm-symbolizer to name the frames of the sanitiser's reports" \
            "(package llvm: scripts/install-deps.sh sanitizers)" >&2
        return 1
    fi
}
