// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include <memory>

#include "cli/commands.h"
#include "cli/device_run.h"
#include "cli/fleet_run.h"
#include "cli/profile_input.h"
#include "cli/provisioning_report.h"
#include "cli/tracker_compare.h"
#include "cli/write_profile.h"
#include "os/files.h"
#include "params/param_catalogue.h"
#include "params/param_commands.h"
#include "profile/headless_form.h"
#include "profile/profile_diff.h"
#include "profile/profile_form.h"
#include "profile/profile_syntax.h"

namespace quarnel::cli {

namespace {

// Reads the whole configuration back into a fresh window and compares it with what was
// written. Nothing when every value reads back as written.
std::optional<Failure> ReadBack(DeviceRun& run, CliEnvironment& env, const std::string& path,
                                const CheckedProfile& checked) {
    // A fresh form, not run.form, receives the read, so every compared value comes from the
    // tracker rather than from the fields FillForm set before writing.
    HeadlessForm back;
    CommandContext ctx = run.Context(back);
    if (auto failure = run.OutcomeFailure(GetParameter(ctx, run.params))) {
        failure->message += " (while reading the profile back; it was written)";
        return failure;
    }
    // The identity noted here, read after the write, is what RunSet's report row takes from
    // run.Identity().
    run.NoteIdentity(back);
    const std::vector<ValueDifference> differences =
        CompareAfterWrite(checked.profile, ProfileFromForm(back));
    // keyLines maps each key to its line in the profile, so every difference points at the line
    // that asked for the value.
    for (const ValueDifference& d : differences) {
        env.err << path << ":" << checked.keyLines[d.key] << ": " << KeyName(d.key)
                << " was written as " << FormatValue(d.expected) << ", the tracker reads back "
                << FormatValue(d.actual) << "\n";
    }
    if (differences.empty()) {
        return std::nullopt;
    }
    // Example: two differences give "the tracker reads back 2 values other than written", and one
    // gives "1 value".
    return Failure{ExitStatus::ReadBackDiffers,
                   "the tracker reads back " + std::to_string(differences.size()) +
                       (differences.size() == 1 ? " value" : " values") + " other than written"};
}

}  // namespace

int WriteProfile(DeviceRun& run, CliEnvironment& env, const std::string& path,
                 const CheckedProfile& checked) {
    // The profile goes into the run's form first, since SetParameter sends what that form holds
    // through run.Context().
    FillForm(checked.profile, run.form);
    CommandContext ctx = run.Context();
    if (auto failure = run.OutcomeFailure(SetParameter(ctx, run.params))) {
        // A tracker that stops answering mid-write may already hold some of the new values, so the
        // message says so.
        if (failure->status == ExitStatus::StoppedAnswering) {
            failure->message += "; its configuration may be partly written";
        }
        return Report(env, *failure);
    }
    if (auto failure = ReadBack(run, env, path, checked)) {
        return Report(env, *failure);
    }
    env.out << path << " written to the tracker and read back the same.\n" << std::flush;
    return 0;
}

int RunSet(const CommandLine& line, CliEnvironment& env) {
    const std::string& path = line.operands.at(0);
    int status = 0;
    // Everything is checked before the tracker is so much as looked for.
    std::optional<CheckedProfile> checked =
        ReadUsableProfile(path, line.force, line.dryRun ? "comparing" : "writing", env, status);
    if (!checked) {
        return status;
    }
    if (line.dryRun) {
        // Chosen as set chooses, so the list is of the tracker set would write.
        JobRules rules;
        rules.changesTracker = true;
        // A dry run sends only reading commands, so only read transactions are counted.
        rules.commands = ReadTransactionCount();
        return RunOnTrackers(line, env, rules, [&](DeviceRun& run, CliEnvironment& e) {
            return CompareWithTracker(run, e, path, *checked, CompareUse::DryRun);
        });
    }
    if (line.each) {
        return RunStation(line, env, path, *checked);
    }

    std::shared_ptr<ProvisioningReport> report;
    if (line.report) {
        // The report is opened before any tracker is looked for, so a report that cannot be opened
        // ends the command with nothing written.
        report = OpenRecord(*line.report, env, status);
        if (!report) {
            return status;
        }
    }
    JobRules rules;
    rules.changesTracker = true;
    // Each tracker gets one full write and one full read back, so both transaction counts are
    // added.
    rules.commands = WriteTransactionCount() + ReadTransactionCount();
    const CheckedProfile& profile = *checked;
    return RunOnTrackers(line, env, rules, [&](DeviceRun& run, CliEnvironment& e) {
        const int result = WriteProfile(run, e, path, profile);
        if (report) {
            // A tracker that was never identified still gets a row, with an empty IMEI and
            // firmware.
            const TrackerIdentity identity = run.Identity().value_or(TrackerIdentity{});
            std::string error;
            // lastFailure holds the message Report printed for this tracker's failure, so the row
            // repeats what standard error said.
            if (!report->Append(
                    {e.now(), identity.imei, identity.firmware, path, profile.checksum,
                     result == 0 ? "OK"
                                 : "failed (" + std::to_string(result) + "): " + e.lastFailure},
                    error)) {
                // A row that cannot be appended turns this tracker's result into FileError, even
                // after a successful write.
                return Report(e, {ExitStatus::FileError, error});
            }
        }
        return result;
    });
}

}  // namespace quarnel::cli
