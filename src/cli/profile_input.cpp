// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/profile_input.h"

#include "cli/device_run.h"
#include "os/files.h"
#include "profile/profile_file.h"

namespace quarnel::cli {

std::optional<CheckedProfile> ReadProfileFile(const std::string& path, ChecksumRule rule,
                                              CliEnvironment& env, int& status,
                                              std::string* bytesOut) {
    std::string error;
    std::optional<CheckedProfile> checked =
        LoadProfileFile(os::PathFromUtf8(path), rule, error, bytesOut);
    if (!checked) {
        status = Report(env, {ExitStatus::FileError, error});
        return std::nullopt;
    }
    status = 0;
    return checked;
}

void ListProblems(CliEnvironment& env, const std::string& path, const CheckedProfile& checked) {
    for (const ProfileProblem& p : checked.problems) {
        env.err << ProblemLine(path, p) << "\n";
    }
    env.err << std::flush;
}

std::string ProblemCount(size_t n) {
    return std::to_string(n) + (n == 1 ? " problem" : " problems");
}

}  // namespace quarnel::cli
