// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/tracker_compare.h"

#include <vector>

#include "profile/profile_diff.h"
#include "profile/profile_form.h"

namespace quarnel::cli {

namespace {

// For example, 1 gives "1 value" and 3 gives "3 values".
std::string Values(size_t n) {
    return std::to_string(n) + (n == 1 ? " value" : " values");
}

}  // namespace

int CompareWithTracker(DeviceRun& run, CliEnvironment& env, const std::string& path,
                       const CheckedProfile& checked, CompareUse use) {
    // A failed read is reported and its status returned before anything is compared or printed.
    if (auto failure = run.ReadConfiguration()) {
        return Report(env, *failure);
    }
    const std::vector<ProfileDifference> differences =
        DiffWithTracker(checked.profile, ProfileFromForm(run.form));
    // The differences are recorded in run.facts for this run, whatever use asked for them.
    run.facts.compared = true;
    for (const ProfileDifference& d : differences) {
        env.out << DifferenceLine(d) << "\n";
        run.facts.differences.push_back(DifferenceLine(d));
    }
    const size_t n = differences.size();
    if (use == CompareUse::DryRun) {
        env.out << path << ": set would change " << (n == 0 ? std::string("nothing") : Values(n))
                << " on the tracker; nothing was sent (--dry-run).\n";
    } else if (n == 0) {
        env.out << "The tracker holds every value of " << path << ".\n";
    }
    env.out << std::flush;
    // A failed write is checked after the flush and wins over ValuesDiffer: diff then ends with
    // FileError even when values differ.
    if (!env.out) {
        return Report(env, {ExitStatus::FileError, "cannot write to standard output"});
    }
    // For example, two differences give "2 values differ from PATH". DryRun returns 0 whatever n
    // is.
    if (use == CompareUse::Diff && n > 0) {
        return Report(env, {ExitStatus::ValuesDiffer,
                            Values(n) + (n == 1 ? " differs" : " differ") + " from " + path});
    }
    return 0;
}

}  // namespace quarnel::cli
