// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/profile_input.h"

#include "cli/device_run.h"
#include "os/files.h"
#include "profile/profile_file.h"

namespace quarnel::cli {

// Both branches set `status`, so the caller may read it whatever comes back. The UTF-8 path is
// turned into a filesystem path before loading.
std::optional<CheckedProfile> ReadProfileFile(const std::string& path, ChecksumRule rule,
                                              CliEnvironment& env, int& status,
                                              std::string* bytesOut) {
    std::string error;
    std::optional<CheckedProfile> checked =
        LoadProfileFile(os::PathFromUtf8(path), rule, error, bytesOut);
    if (!checked) {
        // The loader's error text is the whole message, and status takes what Report returns for
        // FileError.
        status = Report(env, {ExitStatus::FileError, error});
        return std::nullopt;
    }
    status = 0;
    return checked;
}

std::optional<CheckedProfile> ReadUsableProfile(const std::string& path, bool force,
                                                std::string_view doing, CliEnvironment& env,
                                                int& status) {
    // `force` only selects ChecksumRule::Ignore instead of Enforce. A profile that is not Usable
    // is refused either way.
    std::optional<CheckedProfile> checked =
        ReadProfileFile(path, force ? ChecksumRule::Ignore : ChecksumRule::Enforce, env, status);
    if (!checked) {
        return std::nullopt;
    }
    if (!checked->Usable()) {
        ListProblems(env, path, *checked);
        status =
            Report(env, {ExitStatus::ProfileRefused, path + ": profile refused (" +
                                                         ProblemCount(checked->problems.size()) +
                                                         "); nothing was sent to the tracker"});
        return std::nullopt;
    }
    // Every seal state other than Matches is warned about. Missing gets its own text, and any
    // other state is called a mismatch.
    if (checked->seal != SealState::Matches) {
        Warn(env, path +
                      (checked->seal == SealState::Missing ? ": the profile has no checksum; "
                                                           : ": the checksum does not match; ") +
                      std::string(doing) + " it all the same (--force)");
    }
    return checked;
}

void ListProblems(CliEnvironment& env, const std::string& path, const CheckedProfile& checked) {
    for (const ProfileProblem& p : checked.problems) {
        // Each problem is formatted by ProblemLine. The flush after the loop puts the whole list
        // out before the caller goes on to report the refusal.
        env.err << ProblemLine(path, p) << "\n";
    }
    env.err << std::flush;
}

std::string ProblemCount(size_t n) {
    // For example, 1 gives "1 problem", while 0 and 3 give "0 problems" and "3 problems".
    return std::to_string(n) + (n == 1 ? " problem" : " problems");
}

}  // namespace quarnel::cli
