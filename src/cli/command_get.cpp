// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include <memory>

#include "cli/commands.h"
#include "cli/device_run.h"
#include "cli/file_pattern.h"
#include "cli/fleet_run.h"
#include "os/files.h"
#include "os/whole_file.h"
#include "params/param_catalogue.h"
#include "profile/profile_check.h"
#include "profile/profile_form.h"
#include "profile/profile_syntax.h"
#include "profile/profile_write.h"

namespace quarnel::cli {

namespace {

// Values the tracker holds that the window's fields could not take from the keyboard:
// the profile keeps them as they are, and says that set will refuse it as it stands.
void WarnAboutValues(CliEnvironment& env, const Profile& profile) {
    // Writes one warning per problem found. The profile text is left as it is, so the file still
    // holds the tracker's values.
    for (const ProfileProblem& p : ValueProblems(profile)) {
        Warn(env, p.text + "; set will refuse this profile until the value is changed");
    }
}

}  // namespace

int RunGet(const CommandLine& line, CliEnvironment& env) {
    // No -o at all, or "-o -", sends the profile to standard output.
    const bool toStdout = !line.output || *line.output == "-";
    // Refused before any tracker is opened. With --all each tracker needs its own file, which
    // standard output or a name without the imei field cannot give.
    if (line.choice.all && (toStdout || !HasImeiField(*line.output))) {
        return Report(env, {ExitStatus::Usage,
                            "get --all writes one profile per tracker: name them with {imei} in "
                            "-o, as in -o 'profiles/{imei}.ini' (see quarnelctl get --help)"});
    }
    // This one object is shared by every tracker's run of the lambda and passed to NameFile for
    // each of them.
    auto claims = std::make_shared<FileClaims>();
    JobRules rules;
    rules.commands = ReadTransactionCount();
    return RunOnTrackers(
        line, env, rules, [&line, toStdout, claims](DeviceRun& run, CliEnvironment& e) {
            if (auto failure = run.ReadConfiguration()) {
                return Report(e, *failure);
            }
            Profile profile = ProfileFromForm(run.form);
            // Uses env.now(), which tests fix, so the formatted text is repeatable.
            profile.readAt = UtcTimeText(e.now());
            const std::string text = FormatProfile(profile);
            WarnAboutValues(e, profile);

            if (!toStdout) {
                std::string file;
                if (auto failure = NameFile(*line.output, run, *claims, file)) {
                    return Report(e, *failure);
                }
                std::string error;
                if (!os::WritePrivateFile(os::PathFromUtf8(file), text, error)) {
                    return Report(e, {ExitStatus::FileError, error});
                }
                run.facts.file = file;
                // Only a worker reports the file name; its `out` is shown after the whole run.
                if (e.worker) {
                    e.out << "profile written to " << file << "\n" << std::flush;
                }
                return 0;
            }
            run.facts.profile = text;
            e.out << text << std::flush;
            // Checked after the flush, so a failed write to standard output becomes a file error
            // and not a silent success.
            if (!e.out) {
                return Report(
                    e, {ExitStatus::FileError, "cannot write the profile to standard output"});
            }
            return 0;
        });
}

}  // namespace quarnel::cli
