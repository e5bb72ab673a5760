// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/commands.h"
#include "cli/device_run.h"
#include "cli/profile_input.h"
#include "os/files.h"
#include "os/whole_file.h"

namespace quarnel::cli {

// Runs seal. The profile is checked with its checksum ignored, and the file is rewritten only when
// the profile is usable and its checksum does not already match. Returns the reader's own status,
// ProfileRefused, FileError or 0.
int RunSeal(const CommandLine& line, CliEnvironment& env) {
    const std::string& path = line.operands.at(0);
    int status = 0;
    std::string bytes;
    // bytes receives the file's text as read, which SealProfileText rewrites so that only the
    // header's checksum changes.
    std::optional<CheckedProfile> checked =
        ReadProfileFile(path, ChecksumRule::Ignore, env, status, &bytes);
    if (!checked) {
        return status;
    }
    if (!checked->Usable()) {
        ListProblems(env, path, *checked);
        return Report(env, {ExitStatus::ProfileRefused, path + ": not sealed (" +
                                                            ProblemCount(checked->problems.size()) +
                                                            "); the file was not changed"});
    }
    // When the checksum already matches, nothing is written and the run still ends with status 0.
    if (checked->seal == SealState::Matches) {
        env.out << path << " is sealed already (" << checked->checksum << ").\n" << std::flush;
        return 0;
    }
    std::string error;
    if (!os::WritePrivateFile(os::PathFromUtf8(path), SealProfileText(bytes, *checked), error)) {
        return Report(env, {ExitStatus::FileError, error});
    }
    env.out << path << " sealed (" << checked->checksum << ").\n" << std::flush;
    return 0;
}

}  // namespace quarnel::cli
