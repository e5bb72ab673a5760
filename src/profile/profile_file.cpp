// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "profile/profile_file.h"

#include "os/whole_file.h"
#include "profile/profile_write.h"

namespace quarnel {

std::optional<CheckedProfile> LoadProfileFile(const std::filesystem::path& path, ChecksumRule rule,
                                              std::string& error, std::string* bytes) {
    std::string text;
    // One byte past the limit is enough to know that a file is too large to be a profile.
    if (!os::ReadWholeFile(path, kMaxProfileBytes + 1, text, error)) {
        return std::nullopt;
    }
    CheckedProfile checked = CheckProfile(text, rule);
    if (bytes != nullptr) {
        *bytes = std::move(text);
    }
    return checked;
}

bool SaveProfileFile(const std::filesystem::path& path, const Profile& profile,
                     std::string& error) {
    return os::WritePrivateFile(path, FormatProfile(profile), error);
}

std::string ProblemLine(std::string_view file, const ProfileProblem& problem) {
    std::string line(file);
    if (problem.line > 0) {
        line += ":" + std::to_string(problem.line);
    }
    return line + ": " + problem.text;
}

}  // namespace quarnel
