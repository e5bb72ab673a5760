#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
"""The failed cases of a ctest run, from the JUnit file ctest wrote (--output-junit).

Usage: ctest-failures.py MODE JUNIT
  report   first line "RUN FAILED" (cases that ran, cases that failed), then each failed
           case with the lines of its output that say why (GoogleTest's failure lines, or
           the output's tail after a crash, a sanitiser's report or a time-out)
  loud     the same blocks, only for failed cases that wrote something; exit status 1
           when there is one
  silent   the names of the failed cases that wrote nothing at all, one a line (under
           Wine: a program that Wine ended at its start, before the test's own first line)
"""

import sys
import xml.etree.ElementTree as ET


def failed_cases(junit):
    suite = ET.parse(junit).getroot()
    cases = suite.findall("testcase")
    ran = [c for c in cases if c.get("status") in ("run", "fail")]
    return ran, [c for c in cases if c.get("status") == "fail"]


def output_of(case):
    return (case.findtext("system-out") or "").splitlines()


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


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("report", "loud", "silent"):
        print(__doc__, file=sys.stderr)
        return 2
    mode, junit = sys.argv[1], sys.argv[2]
    ran, failed = failed_cases(junit)
    silent = [c for c in failed if not "".join(output_of(c)).strip()]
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
