// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "profile/profile_check.h"

namespace quarnel {

// Profile files as `quarnelctl set` and the window's Open Profile read them, and as the
// window's Save Profile writes them.

// Reads the file at `path` (no more than one byte past the size a profile may have) and
// checks it whole, as CheckProfile does; `bytes`, when given, receives the file. Nothing,
// and the reason in `error` ("cannot open PATH: No such file or directory"), when the file
// cannot be read.
std::optional<CheckedProfile> LoadProfileFile(const std::filesystem::path& path, ChecksumRule rule,
                                              std::string& error, std::string* bytes = nullptr);

// Writes `profile` to `path` as FormatProfile gives it, in a file that its owner alone
// may read (it holds passwords), new or in place of the file there. False, with the reason
// in `error`, when it cannot be written; a file that was there is then left as it was.
bool SaveProfileFile(const std::filesystem::path& path, const Profile& profile, std::string& error);

// A problem of the profile `file` as one line, "FILE:LINE: problem" (or "FILE: problem" for
// the file as a whole), the form editors jump to.
std::string ProblemLine(std::string_view file, const ProfileProblem& problem);

}  // namespace quarnel
