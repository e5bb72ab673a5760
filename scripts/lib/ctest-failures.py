#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
"""The failed cases of a ctest run, from the JUnit file ctest wrote (--output-junit).

Usage: ctest-failures.py MODE JUNIT | ctest-failures.py self-test
  report   first line "RUN FAILED" (cases that ran, cases that failed), then each failed
           case with the lines of its output that say why (GoogleTest's failure lines, or
           the output's tail after a crash, a sanitiser's report or a time-out)
  loud     the same blocks, only for failed cases that wrote something; exit status 1
           when there is one
  silent   the names of the failed cases that wrote nothing of their own, one a line
           (under Wine: a program that Wine ended at its start, before the test's own
           first line; Wine may have said why, as in "wine client error:0: recvmsg:
           Connection reset by peer" when its server went away as the program started)
"""

import re
import sys
import xml.etree.ElementTree as ET

# Lines that Wine's loader and server write, never a test program.
WINE_OWN_LINE = re.compile(r"^(wine client error:|wine: |wineserver: )")


def failed_cases(junit):
    suite = ET.parse(junit).getroot()
    cases = suite.findall("testcase")
    ran = [c for c in cases if c.get("status") in ("run", "fail")]
    return ran, [c for c in cases if c.get("status") == "fail"]


def output_of(case):
    return (case.findtext("system-out") or "").splitlines()


def wrote_anything_of_its_own(case):
    return any(line.strip() and not WINE_OWN_LINE.match(line) for line in output_of(case))


def why(case):
    out = output_of(case)
    lines, keep = [], False
    for line in out:
        if ": Failure" in line:
            keep = True
        if line.startswith("[  FAILED  ]"):
            keep = False
        if keep:
            lines.append(line)
    if not lines:
        lines = out[-25:]
    block = [f"--- FAILED {case.get('name')} ({case.get('time')} s)"]
    block += ["    " + line for line in lines[:60]]
    return "\n".join(block)


def self_test():
    """Sorts a table of failed cases into "wrote something" and "ended by Wine at start"."""
    rows = [
        ("no output", "", False),
        ("blank lines only", "\n  \n", False),
        ("Wine's server went away at the start",
         "wine client error:0: recvmsg: Connection reset by peer\n", False),
        ("Wine's loader gave up", "wine: could not load kernel32.dll, status c0000135\n",
         False),
        ("the test failed", "[ RUN      ] A.B\na.cpp:3: Failure\n[  FAILED  ] A.B\n", True),
        ("the test failed after Wine spoke",
         "wine client error:0: write: Bad file descriptor\n[ RUN      ] A.B\n", True),
        ("a line only mentioning wine", "the wine client error was ours\n", True),
    ]
    wrong = 0
    for name, out, own in rows:
        suite = ET.fromstring("<testsuite/>")
        case = ET.SubElement(suite, "testcase", name=name, status="fail")
        ET.SubElement(case, "system-out").text = out
        if wrote_anything_of_its_own(case) != own:
            print(f"self-test: {name!r}: wrote something of its own should be {own}")
            wrong += 1
    print(f"self-test: {len(rows) - wrong} of {len(rows)} rows sorted as expected")
    return 1 if wrong else 0


def main():
    if sys.argv[1:] == ["self-test"]:
        return self_test()
    if len(sys.argv) != 3 or sys.argv[1] not in ("report", "loud", "silent"):
        print(__doc__, file=sys.stderr)
        return 2
    mode, junit = sys.argv[1], sys.argv[2]
    ran, failed = failed_cases(junit)
    silent = [c for c in failed if not wrote_anything_of_its_own(c)]
    loud = [c for c in failed if c not in silent]
    if mode == "report":
        print(f"{len(ran)} {len(failed)}")
        for case in failed:
            print(why(case))
    elif mode == "loud":
        for case in loud:
            print(why(case))
        return 1 if loud else 0
    else:
        for case in silent:
            print(case.get("name"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
