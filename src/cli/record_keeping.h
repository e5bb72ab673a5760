// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cli/cli_environment.h"
#include "cli/command_line.h"
#include "cli/device_run.h"
#include "cli/fleet_run.h"

namespace quarnel::cli {

class RecordKeeping;

// Runs `command` with the record that --record names kept as it goes: the record is opened
// before (a record that cannot be kept ends the command with status 4, a record of a newer
// schema too, before any tracker is touched), each tracker's row is appended as its command
// ends (KeepRecord), and the rows still on their way are tried once more after. Without
// --record this is `command()`.
int RunRecorded(const CommandLine& line, CliEnvironment& env, const std::function<int()>& command);

// Where a station's tracker has ended, before it is reported: appends its row to the record
// of `env` (nothing without --record). What the record has to say goes into the tracker's
// own output, `outcome.err`: that the server is away (once), or that the row could not be
// kept, which makes the tracker's status 4.
void KeepRecord(const CliEnvironment& env, TrackerOutcome& outcome);

// `job`, which keeps each tracker's row in the record of `env` as the tracker's command ends
// (`job` itself without --record). A row that cannot be kept ends the tracker with status
// 4; the warning about a server that is away comes after the command. With
// `rules.identifyFirst`, a tracker not yet identified is read first, as a worker of --all
// reads it, so that its row names it.
TrackerJob Recorded(const CliEnvironment& env, const JobRules& rules, TrackerJob job);

}  // namespace quarnel::cli
