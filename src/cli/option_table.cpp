// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/option_table.h"

#include <array>

#include "cli/commands.h"

namespace quarnel::cli {

namespace {

using V = OptionValue;

// Options() returns this array in its order, and FindOption scans it front to back, so the first
// entry whose name matches wins. Entries whose commands field is 0 match no command flag. --record
// and --station share kOptionRecord, so a command that takes one takes the other. --failed and
// --since share kOptionAsk in the same way.
constexpr std::array kOptions{
    OptionSpec{"--device", "", "PATH", V::Device, kOptionChoose,
               "the tracker at PATH (see quarnelctl list)"},
    OptionSpec{"--imei", "", "IMEI", V::Imei, kOptionChoose, "the tracker whose IMEI is IMEI"},
    OptionSpec{"--all", "", "", V::None, kOptionAll,
               "every attached tracker at once, then a summary table"},
    OptionSpec{"--output", "-o", "FILE", V::File, kOptionOutput,
               "write the profile to FILE (\"-\": standard output)"},
    OptionSpec{"--force", "", "", V::None, kOptionForce,
               "write a profile whose checksum is missing or does not match"},
    OptionSpec{"--dry-run", "", "", V::None, kOptionDryRun,
               "show what set would change, and send nothing that changes the tracker"},
    OptionSpec{"--each", "", "", V::None, kOptionEach,
               "the provisioning station: write each tracker plugged in"},
    OptionSpec{"--report", "", "FILE", V::File, kOptionReport,
               "with --each or --all: append one CSV row per tracker to FILE"},
    OptionSpec{"--format", "", "FORMAT", V::Format, kOptionFormat, "csv, gpx, kml or html"},
    OptionSpec{"--record", "", "TARGET", V::File, kOptionRecord,
               "keep one row per tracker in the record TARGET: FILE.csv, an SQLite file, or a "
               "PostgreSQL connection string (see quarnelctl record --help)"},
    OptionSpec{"--station", "", "NAME", V::Text, kOptionRecord,
               "this station's name in the record (the host name without it); record list: "
               "only trackers last handled there"},
    OptionSpec{"--json", "", "", V::None, kOptionJson,
               "the answer as JSON, for scripts: one object per tracker, one per line (record: "
               "the answer as one JSON document)"},
    OptionSpec{"--failed", "", "", V::None, kOptionAsk,
               "record list: only trackers whose latest command failed"},
    OptionSpec{"--since", "", "TIME", V::Text, kOptionAsk,
               "record list: only trackers handled at or after TIME (UTC: 2024-06-01, "
               "2024-06-01T12:00Z)"},
    OptionSpec{"--demo", "", "[N]", V::Count, 0,
               "use N simulated trackers (1 without N) with the demonstration configuration "
               "and GPS log instead of trackers on USB"},
    OptionSpec{"--state", "", "FILE", V::File, 0,
               "use the simulated tracker(s) started from a state file"},
    OptionSpec{"--save-state", "", "FILE", V::File, 0,
               "after the command, save the simulated tracker's state to FILE"},
    OptionSpec{"--help", "-h", "", V::None, 0,
               "show this help; after a command, that command's help"},
    OptionSpec{"--version", "", "", V::None, 0, "show the version"},
};

}  // namespace

// The span views the namespace-scope array itself, so it stays valid for the whole program and
// nothing is copied.
std::span<const OptionSpec> Options() {
    return kOptions;
}

// Matches either the long name or the short one. For example, "-o" and "--output" both give the
// --output entry, and "-h" gives --help.
const OptionSpec* FindOption(std::string_view name) {
    for (const OptionSpec& o : kOptions) {
        // The empty check matters because an empty shortName equals an empty `name`. Without it,
        // FindOption("") would return the first option that has no short name.
        if (o.name == name || (!o.shortName.empty() && o.shortName == name)) {
            return &o;
        }
    }
    // An unknown name, and an empty one, end here. The command-line check in quarnelctl.cpp treats
    // this as an option that goes with no command.
    return nullptr;
}

}  // namespace quarnel::cli
