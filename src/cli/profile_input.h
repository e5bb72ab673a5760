// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/cli_environment.h"
#include "profile/profile_check.h"

namespace quarnel::cli {

// Reads the profile at `path` and checks it whole; `bytes` (when given) receives the file.
// Nothing when the file cannot be read; the file error is then reported and its status
// left in `status`.
std::optional<CheckedProfile> ReadProfileFile(const std::string& path, ChecksumRule rule,
                                              CliEnvironment& env, int& status,
                                              std::string* bytes = nullptr);

// Reads and checks the profile at `path` as set does, before any tracker is looked for:
// the file must be readable and the profile usable (with `force`, its checksum may be
// missing or differ, which is then said in a warning that it is `doing` so all the same:
// "writing", "comparing"). Nothing, with every problem listed and the failure reported
// and its status in `status`, otherwise.
std::optional<CheckedProfile> ReadUsableProfile(const std::string& path, bool force,
                                                std::string_view doing, CliEnvironment& env,
                                                int& status);

// Lists every problem on standard error, one line each, as "PATH:LINE: problem" (or
// "PATH: problem" for the file as a whole), so that editors can jump to them.
void ListProblems(CliEnvironment& env, const std::string& path, const CheckedProfile& checked);

// The problems, or "1 problem".
std::string ProblemCount(size_t n);

}  // namespace quarnel::cli
