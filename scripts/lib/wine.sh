# SPDX-FileCopyrightText: 2026 The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Running our Windows programs under Wine, the same way in every script and test:
# a private Wine prefix (never ~/.wine), no Wine debug chatter, no Mono or Gecko install
# prompts, Wine's own fonts (Tahoma, as Windows has) and 96 DPI. Source this file, then
#   wine_init DIR        creates the prefix in DIR once (a few seconds; later calls find
#                        it) and exports WINEPREFIX and the variables below
#   wine_run PROGRAM...  runs a Windows program with Debian's 64-bit Wine; its exit status
#                        is the program's
#   wine_run_checked PROGRAM...
#                        the same, telling a failure of Wine's start from the program's:
#                        the first runs once more (below)
#   wine_setting KEY NAME NUMBER
#                        sets a DWORD in the prefix's registry and checks that it took
#   wine_wait            waits until the prefix's wineserver has ended, so that a next
#                        run (for instance on another X display) starts afresh
#   wine_server_hold     starts the prefix's wineserver and keeps it up until
#                        wine_server_release: for many short programs in a row
#   wine_server_release  ends it and waits until it has gone
# A Windows program sees no QT_* variable: Wine passes Qt's variables on only with a WINE
# prefix (WINEQT_QPA_PLATFORM=offscreen), or use Qt's options (-platform offscreen).

# Debian keeps the 64-bit loader and server off PATH.
QUARNEL_WINE=${QUARNEL_WINE:-/usr/lib/wine/wine64}
QUARNEL_WINESERVER=${QUARNEL_WINESERVER:-/usr/lib/wine/wineserver64}

export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# Qt's offscreen plugin finds no fonts on Windows without a folder of them (every glyph
# would be an empty box); Z: is the Unix root in a Wine prefix.
export WINEQT_QPA_FONTDIR=${WINEQT_QPA_FONTDIR:-Z:/usr/share/fonts/truetype/dejavu}
# QtTest and qDebug write to the debugger under Windows; under Wine that is nowhere.
export WINEQT_FORCE_STDERR_LOGGING=${WINEQT_FORCE_STDERR_LOGGING:-1}

wine_init() {
    export WINEPREFIX
    WINEPREFIX=$(realpath -m "$1")
    [[ -f "$WINEPREFIX/.quarnel-ready" ]] && return 0
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # One server while the prefix is made (see wine_server_hold): a step that Wine ended at
    # its start would leave a prefix without its setting, and every later run with it.
    # wineboot --init starts the services here, on nothing.
    "$QUARNEL_WINESERVER" -p >/dev/null || return 1
    # No display while the prefix is made: wineboot would show a progress window.
    # Without Wine's Tahoma, "MS Shell Dlg" falls on an odd font and some text is not drawn.
    # 96 DPI whatever Wine's default: GDI text clips at higher settings.
    if ! DISPLAY='' "$QUARNEL_WINE" wineboot --init >/dev/null 2>&1 ||
        ! cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" ||
        ! wine_setting 'HKCU\Control Panel\Desktop' LogPixels 96; then
        echo "wine: cannot make the prefix in $WINEPREFIX" >&2
        wine_server_release
        return 1
    fi
    wine_server_release
    touch "$WINEPREFIX/.quarnel-ready"
}

# wine_setting KEY NAME NUMBER: sets a DWORD in the prefix's registry and reads it back;
# false, with what Wine said, when it did not take.
# What Wine says goes to a file, not a pipe: the services the first program of a prefix
# starts keep its output open, and a reader of the pipe would wait for them.
wine_setting() {
    local said status=0
    said=$(mktemp)
    DISPLAY='' "$QUARNEL_WINE" reg add "$1" /v "$2" /t REG_DWORD /d "$3" /f >"$said" 2>&1 &&
        DISPLAY='' "$QUARNEL_WINE" reg query "$1" /v "$2" >"$said" 2>&1 &&
        grep -Eq "REG_DWORD[[:space:]]+0x$(printf '%x' "$3")\b" "$said" || status=1
    if ((status != 0)); then
        echo "wine: $1 $2 is not $3: $(tr -d '\r' <"$said")" >&2
    fi
    rm -f "$said"
    return $status
}

wine_run() {
    "$QUARNEL_WINE" "$@"
}

# Wine's own lines on a program's standard error: its debug channels ("0024:err:..."),
# and what its loader and client say.
wine_own_lines='^([0-9a-f]{4,8}:(err|fixme|warn|trace):|wine: |wine client error)'

# Now and then, on a loaded machine, Wine ends a program before the program has run: status
# 1 and not a word, with Wine's messages off. wine_run_checked runs the program with Wine's
# errors and module loads traced, so each run shows which it was: a program that failed
# after Wine had loaded its own module failed, and its status stands; one that ended before
# that was ended by Wine's start, and runs once more (once: a second such end fails), as
# test programs that Wine ended at their start do (scripts/windows-test.sh).
# The program's output goes where the caller sent it, without Wine's lines; those are
# appended to $QUARNEL_WINE_LOG when it is set. What this function says itself (a start
# that Wine ended, and Wine's errors for a run that failed) goes to the descriptor
# $QUARNEL_WINE_NOTICES_FD (standard error when unset): a caller that compares the
# program's standard error with another's keeps it apart.
wine_run_checked() {
    local module out err wine_said status attempt notices=${QUARNEL_WINE_NOTICES_FD:-2}
    module=${1##*[/\\]}
    [[ ${module,,} == *.exe ]] || module+=.exe
    out=$(mktemp)
    err=$(mktemp)
    wine_said=$(mktemp)
    for attempt in 1 2; do
        status=0
        WINEDEBUG=-all,err+all,trace+loaddll "$QUARNEL_WINE" "$@" >"$out" 2>"$err" ||
            status=$?
        grep -E "$wine_own_lines" "$err" >"$wine_said" || true
        [[ -z ${QUARNEL_WINE_LOG:-} ]] ||
            { echo "== $* (status $status)" && cat "$wine_said"; } >>"$QUARNEL_WINE_LOG"
        # The loader's line for the program's own module: Loaded L"Z:\\...\\NAME.exe" at ...
        if ((status == 0)) || grep ':loaddll:' "$wine_said" | grep -qiF "\\$module\""; then
            break
        fi
        {
            echo "wine: Wine ended $module at its start (status $status), before loading it;" \
                "Wine said:"
            grep -v ':loaddll:' "$wine_said" || echo "  nothing"
            ((attempt == 2)) || echo "wine: running $module once more"
        } >&"$notices"
    done
    cat "$out"
    grep -vE "$wine_own_lines" "$err" >&2 || true
    if ((status != 0)); then
        {
            echo "wine: $module ended with status $status; Wine's errors for it:"
            grep -v ':loaddll:' "$wine_said" || echo "  none"
        } >&"$notices"
    fi
    rm -f "$out" "$err" "$wine_said"
    return "$status"
}

wine_wait() {
    "$QUARNEL_WINESERVER" -w
}

# A wineserver ends a few seconds after its last program. A program that starts in that
# moment finds the server's socket but loses the server ("wine client error:0: recvmsg:
# Connection reset by peer") and ends before its first line; a test suite starts hundreds
# of programs in a row and meets that moment now and then.
# Wine's services (winedevice and the drivers in it) start with the first program and live
# as long as the server, keeping that program's standard output and error: held, they would
# keep a test's output open after the test has ended (a reader waiting for its end, such as
# ctest listing a program's cases, waits for ever). So wineboot starts them first, on
# nothing.
wine_server_hold() {
    "$QUARNEL_WINESERVER" -p >/dev/null || return 1
    "$QUARNEL_WINE" wineboot </dev/null >/dev/null 2>&1
}

wine_server_release() {
    "$QUARNEL_WINESERVER" -k 2>/dev/null || true
    wine_wait
}
