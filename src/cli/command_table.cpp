// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include <array>

#include "cli/commands.h"

namespace quarnel::cli {

namespace {

using S = ExitStatus;

// Each array lists the exit statuses one command declares it can end with, and an entry's statuses
// span views one of them, so a status a run function can return belongs in its command's array.
// Class template argument deduction makes each a std::array<ExitStatus, N>, N being the count
// written. list reads every attached tracker at once and never opens one chosen tracker, so it
// lacks StoppedAnswering, CannotOpenTracker and ChooseTracker.
constexpr std::array kListStatuses{S::Success,   S::Unexpected, S::Usage,
                                   S::NoTracker, S::FileError,  S::SomeFailed};
// Shared by info, get, default, log and erase: the statuses of choosing one tracker or all of them
// and running a command on it. ChooseTracker is here because StartDeviceRun refuses to guess among
// several trackers for a command that changes one, and FindImei ends with it when several trackers
// share an IMEI.
constexpr std::array kTrackerStatuses{S::Success,           S::Unexpected, S::Usage,
                                      S::NoTracker,         S::FileError,  S::StoppedAnswering,
                                      S::CannotOpenTracker, S::SomeFailed, S::ChooseTracker};
// set is the tracker list plus ProfileRefused, for a profile that fails its checks before any
// tracker is looked for, and ReadBackDiffers, which ReadBack returns when the tracker reads back
// values other than those written.
constexpr std::array kSetStatuses{S::Success,          S::Unexpected,      S::Usage,
                                  S::NoTracker,        S::FileError,       S::ProfileRefused,
                                  S::StoppedAnswering, S::ReadBackDiffers, S::CannotOpenTracker,
                                  S::SomeFailed,       S::ChooseTracker};
// diff adds ValuesDiffer, its answer when the tracker and the profile differ, and ProfileRefused,
// since it checks the profile as set does. It has no ReadBackDiffers, because it writes nothing.
constexpr std::array kDiffStatuses{S::Success,          S::Unexpected,        S::Usage,
                                   S::NoTracker,        S::FileError,         S::ProfileRefused,
                                   S::StoppedAnswering, S::CannotOpenTracker, S::SomeFailed,
                                   S::ChooseTracker,    S::ValuesDiffer};
// update adds DigestMismatch, for an image that does not match the digest file, and has no
// ProfileRefused, as it takes no profile.
constexpr std::array kUpdateStatuses{S::Success,        S::Unexpected,        S::Usage,
                                     S::NoTracker,      S::FileError,         S::StoppedAnswering,
                                     S::DigestMismatch, S::CannotOpenTracker, S::SomeFailed,
                                     S::ChooseTracker};

// The options that choose the tracker go with every command that talks to one.
// So does --json: one line per tracker.
constexpr unsigned kChoose = kOptionChoose | kOptionAll | kOptionJson;
// seal works on a file alone, so no status about finding, opening or choosing a tracker appears.
// ProfileRefused is what RunSeal returns for an unusable profile, and FileError is what it returns
// for a failed write.
constexpr std::array kSealStatuses{S::Success, S::Unexpected, S::Usage, S::FileError,
                                   S::ProfileRefused};
// record asks a stored record rather than a tracker, so StoppedAnswering, CannotOpenTracker and
// ChooseTracker do not appear in its list.
constexpr std::array kRecordStatuses{S::Success,   S::Unexpected, S::Usage,       S::NoTracker,
                                     S::FileError, S::SomeFailed, S::ValuesDiffer};

// The commands that change a tracker, or read its log, keep a row each in a record.
constexpr unsigned kRecorded = kChoose | kOptionRecord;

// The order of entries is the order Commands() yields, so any listing built from it follows this
// order. Operand counts: list, info, get, default and erase take none; set, diff, log and seal
// take exactly one; update takes exactly two; record takes one or two. The options word is tested
// against each OptionSpec's commands bits, as completion's OptionNames does, so a bit left out
// here hides that option for the command. kRecorded includes kChoose, so every command with
// --record also chooses trackers; seal, with 0, takes only global options.
constexpr std::array kCommands{
    CommandSpec{
        "list", "list", "list every attached tracker: path, IMEI, firmware version",
        "Prints one line for every attached tracker: its device path, IMEI and firmware\n"
        "version, read as info reads them (all trackers at once). A tracker that cannot be\n"
        "opened (permissions) or read gets a line that says why instead. The path or the\n"
        "IMEI chooses a tracker for any other command (--device, --imei).\n",
        0, 0, kOptionJson, kListStatuses, RunList},
    CommandSpec{
        "info", "info", "show the tracker's IMEI and firmware version",
        "Reads the tracker's configuration as the window's Get Parameter does and prints its\n"
        "IMEI and firmware version, one per line.\n",
        0, 0, kChoose, kTrackerStatuses, RunInfo},
    CommandSpec{
        "get", "get [-o FILE]", "read the whole configuration as a profile",
        "Reads every configuration item as the window's Get Parameter does and writes it as a\n"
        "profile (docs/profile-format.md): to FILE, or to standard output without -o or with\n"
        "-o -. The header records when (UTC) and from which tracker the profile was read, and\n"
        "a checksum of its values.\n"
        "\n"
        "A value that the window's field could not take from the keyboard (one the tracker\n"
        "holds from elsewhere) is written as it is, with a warning: set refuses the profile\n"
        "until it is changed.\n"
        "\n"
        "With --all, -o names each tracker's file: {imei} stands for its IMEI, as in\n"
        "-o 'profiles/{imei}.ini'.\n"
        "\n"
        "Options:\n"
        "  -o, --output FILE   write the profile to FILE (\"-\": standard output)\n",
        0, 0, kOptionOutput | kChoose, kTrackerStatuses, RunGet},
    CommandSpec{
        "set", "set [--force] [--dry-run] [--each] [--report FILE] [--record TARGET] PROFILE",
        "write a profile into the tracker and read it back",
        "Writes PROFILE into the tracker as the window's Set Parameter writes its fields, then\n"
        "reads the whole configuration back and reports every value that differs.\n"
        "\n"
        "The whole profile is checked before the tracker is opened: its syntax, unknown,\n"
        "repeated and missing sections and keys, values the window's fields could not hold\n"
        "(digits only, the fields' lengths), values that cannot travel to the tracker\n"
        "(characters above U+00FF, texts too long for one report, phone numbers the window\n"
        "would drop) and the checksum. If anything is wrong, every problem is listed with its\n"
        "line number and nothing at all is sent.\n"
        "\n"
        "With --each it is a provisioning station: it waits for trackers to be plugged in,\n"
        "writes PROFILE into each new one and reads it back, prints one line per tracker\n"
        "(IMEI, OK or what failed) and rings the bell, waits for that tracker to be\n"
        "unplugged, and goes on until Ctrl+C; then it prints a summary. The profile is\n"
        "checked once, before the first tracker.\n"
        "\n"
        "With --dry-run it writes nothing: it checks the profile, chooses the tracker as set\n"
        "does, reads it (as Get Parameter) and lists every value that set would change, as\n"
        "diff lists them, then says how many; only reading commands reach the tracker.\n"
        "\n"
        "Options:\n"
        "  --force         write a profile whose checksum is missing or does not match\n"
        "                  (after a hand edit, prefer \"quarnelctl seal PROFILE\"); every\n"
        "                  other check still applies\n"
        "  --dry-run       show what set would change, and send nothing that changes the\n"
        "                  tracker\n"
        "  --each          the provisioning station (see above)\n"
        "  --report FILE   with --each or --all: append one CSV row per tracker to FILE\n"
        "                  (UTC time, IMEI, firmware version, profile and its checksum,\n"
        "                  result)\n"
        "  --record TARGET keep one row per tracker in the record TARGET (see quarnelctl\n"
        "                  record --help), this station named by --station NAME\n",
        1, 1, kOptionForce | kOptionDryRun | kOptionEach | kOptionReport | kRecorded, kSetStatuses,
        RunSet},
    CommandSpec{
        "diff", "diff [--force] PROFILE",
        "list every value in which the tracker differs from a profile",
        "Checks PROFILE as set does, reads the tracker's configuration (as the window's Get\n"
        "Parameter does) and lists, one line each on standard output, every value that\n"
        "differs:\n"
        "\n"
        "  [section] key: tracker VALUE, profile VALUE\n"
        "\n"
        "Values are compared as a read shows a written one (a profile's 07 is the tracker's\n"
        "7), so the list is exactly what set would change. Nothing is written. The status is\n"
        "0 when nothing differs and 12 when something does, as diff(1) tells the two apart.\n"
        "A refused profile ends with status 5 before the tracker is looked for.\n"
        "\n"
        "Options:\n"
        "  --force         compare with a profile whose checksum is missing or does not match\n",
        1, 1, kOptionForce | kChoose, kDiffStatuses, RunDiff},
    CommandSpec{
        "default", "default", "restore the factory settings",
        "Sends the factory-default command and reads the configuration back, as the window's\n"
        "Set Default does. --record TARGET keeps a row in the record.\n",
        0, 0, kRecorded, kTrackerStatuses, RunDefault},
    CommandSpec{"log", "log [--format csv|gpx|kml|html] FILE", "download the GPS log into a file",
                "Downloads the tracker's GPS log into FILE. CSV is written exactly as the window\n"
                "writes it; html is a map page that opens in any browser. The format is the one\n"
                "--format names, else the one FILE's extension names (.csv, .gpx, .kml, .html or\n"
                ".htm), else CSV. {imei} in FILE stands for the tracker's IMEI; with --all it is\n"
                "needed, as in 'logs/{imei}.gpx'.\n"
                "\n"
                "Options:\n"
                "  --format FORMAT   csv, gpx, kml or html\n"
                "  --record TARGET   keep a row per tracker in the record TARGET\n",
                1, 1, kOptionFormat | kRecorded, kTrackerStatuses, RunLog},
    CommandSpec{"erase", "erase", "erase the GPS log",
                "Erases the tracker's GPS log as the window's Erase GPS Log does, waiting up to a\n"
                "minute for each of its two steps. --record TARGET keeps a row in the record.\n",
                0, 0, kRecorded, kTrackerStatuses, RunErase},
    CommandSpec{
        "update", "update IMAGE DIGEST", "check a firmware image and send it to the tracker",
        "Checks the firmware IMAGE (.bin) against the MD5 digest at the start of the DIGEST\n"
        "file (.md5) and, when they match, sends it to the tracker as the window's Update\n"
        "does. Nothing is sent when they do not match. Afterwards the tracker must be\n"
        "unplugged and restarted. --record TARGET keeps a row in the record, with the\n"
        "image's MD5 digest.\n",
        2, 2, kRecorded, kUpdateStatuses, RunUpdate},
    CommandSpec{
        "seal", "seal PROFILE", "seal a hand-edited profile with a fresh checksum",
        "Checks PROFILE as set does, apart from its checksum, and when it has no problems\n"
        "writes the checksum of its values into its header, leaving every other line as it\n"
        "is. Run it after editing a profile by hand. No tracker is needed.\n",
        1, 1, 0, kSealStatuses, RunSeal},
    CommandSpec{
        "record",
        "record show IMEI|list|drift PROFILE|export FILE|status|sync|init --record TARGET",
        "ask the provisioning record; send what waits in the outbox",
        "The record keeps one row for each tracker each command (set, default, erase, update,\n"
        "log) handled with --record TARGET: its IMEI, the firmware version before and after,\n"
        "the profile and its checksum or the image's MD5 digest, the result and status, when\n"
        "(UTC), where (--station NAME, else the host name), the tracker's path and how long it\n"
        "took. TARGET is a CSV file (FILE.csv, or csv:FILE), an SQLite file (any other FILE, or\n"
        "sqlite:FILE), or a PostgreSQL database (postgresql://HOST/DB?... or \"host=HOST\n"
        "dbname=DB ...\"), which several stations share. A PostgreSQL record takes no password\n"
        "on the command line: libpq reads it from ~/.pgpass or the service file. Its rows\n"
        "first go into this station's outbox (QUARNELCTL_OUTBOX, or\n"
        "~/.local/state/quarnel/outbox.db), and wait there while the server is away.\n"
        "\n"
        "  record show IMEI      the tracker's rows, newest first (status 3: none)\n"
        "  record list           each tracker's latest row; --failed: only those that\n"
        "                        failed (status 10 when there are any), --since TIME: only\n"
        "                        those since TIME (UTC), --station NAME: only those handled\n"
        "                        last at NAME\n"
        "  record drift PROFILE  the trackers whose latest successful configuration was\n"
        "                        another profile or checksum (status 12 when there are any)\n"
        "  record export FILE    every row as CSV (RFC 4180), oldest first (\"-\": standard\n"
        "                        output)\n"
        "  record status         the record's rows and schema version, and the rows that\n"
        "                        wait in this station's outbox\n"
        "  record sync           sends what waits in the outbox (to TARGET, or to every\n"
        "                        record without --record)\n"
        "  record init           makes the record's tables, or brings them up to date: for\n"
        "                        the owner of a database whose stations may only add rows\n"
        "                        and read them (a station does it itself otherwise)\n"
        "\n"
        "Options:\n"
        "  --record TARGET  the record to ask\n"
        "  --json           show, list, drift, status: the answer as JSON\n",
        1, 2, kOptionRecord | kOptionAsk | kOptionJson, kRecordStatuses, RunRecord},
};

}  // namespace

// Returns a span over the whole static table, which stays valid for the program's lifetime;
// completion walks the same span to offer command names.
std::span<const CommandSpec> Commands() {
    // The std::array converts implicitly to the span, which takes its size from the array, so
    // adding an entry needs no count kept elsewhere.
    return kCommands;
}

// A linear search over the eleven entries by exact, case-sensitive name: "set" is found, while
// "Set" and "se" are not. Any other word gives nullptr, including "help", which has no entry;
// completion relies on that to tell the help command and unknown words apart.
const CommandSpec* FindCommand(std::string_view name) {
    // string_view comparison is by content, so a name built at run time matches as well as a
    // literal.
    for (const CommandSpec& c : kCommands) {
        if (c.name == name) {
            // The pointer is into the static table, so it outlives the call.
            return &c;
        }
    }
    // Reached for any word not in the table, including an empty one.
    return nullptr;
}

}  // namespace quarnel::cli
