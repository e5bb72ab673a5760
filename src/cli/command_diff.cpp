// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include <optional>

#include "cli/commands.h"
#include "cli/fleet_run.h"
#include "cli/profile_input.h"
#include "cli/tracker_compare.h"
#include "params/param_catalogue.h"

namespace quarnel::cli {

int RunDiff(const CommandLine& line, CliEnvironment& env) {
    const std::string& path = line.operands.at(0);
    int status = 0;
    // As with set: a profile that set would refuse is not compared, and no tracker is
    // looked for.
    std::optional<CheckedProfile> checked =
        ReadUsableProfile(path, line.force, "comparing", env, status);
    if (!checked) {
        return status;
    }
    JobRules rules;
    rules.commands = ReadTransactionCount();
    return RunOnTrackers(line, env, rules, [&](DeviceRun& run, CliEnvironment& e) {
        return CompareWithTracker(run, e, path, *checked, CompareUse::Diff);
    });
}

}  // namespace quarnel::cli
