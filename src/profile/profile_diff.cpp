// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "profile/profile_diff.h"

#include "profile/profile_form.h"
#include "profile/profile_syntax.h"

namespace quarnel {

std::vector<ProfileDifference> DiffWithTracker(const Profile& profile, const Profile& tracker) {
    std::vector<ProfileDifference> differences;
    // Each difference pairs the tracker's value, as CompareAfterWrite reports it, with the
    // profile's value for the same key index, in the order CompareAfterWrite gives them.
    for (const ValueDifference& d : CompareAfterWrite(profile, tracker)) {
        differences.push_back({d.key, d.actual, profile.values[d.key]});
    }
    return differences;
}

std::string KeyName(size_t key) {
    const ProfileKey& k = ProfileKeys()[key];
    return "[" + std::string(k.section) + "] " + std::string(k.key);
}

std::string ShownValue(std::u16string_view value) {
    // Empty values and values with commas are quoted, so an empty value and the bounds of each
    // list entry stay visible; other values use FormatValue.
    if (value.empty() || value.find(u',') != std::u16string_view::npos) {
        return QuotedValue(value);
    }
    return FormatValue(value);
}

std::string DifferenceLine(const ProfileDifference& difference) {
    // For example, "[section] key: tracker 5, profile 7".
    return KeyName(difference.key) + ": tracker " + ShownValue(difference.tracker) + ", profile " +
           ShownValue(difference.profile);
}

}  // namespace quarnel
