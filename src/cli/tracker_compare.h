// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

#include "cli/cli_environment.h"
#include "cli/device_run.h"
#include "profile/profile_check.h"

namespace quarnel::cli {

// Who asks for the comparison, which decides how it ends.
enum class CompareUse {
    Diff,    // diff: status ValuesDiffer when anything differs
    DryRun,  // set --dry-run: status 0 once the list is shown, with what set would do
};

// Reads the tracker's whole configuration (as Get Parameter does; only reading commands
// are sent) and prints on standard output every value that writing the checked profile at
// `path` would change, one DifferenceLine each, then a line that sums them up. Returns
// the status, the failure reported.
int CompareWithTracker(DeviceRun& run, CliEnvironment& env, const std::string& path,
                       const CheckedProfile& checked, CompareUse use);

}  // namespace quarnel::cli
