// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "profile/profile.h"

namespace quarnel {

// What writing a profile would change on a tracker, worked out before anything is written:
// `quarnelctl diff`, `quarnelctl set --dry-run` and the window's Compare with Tracker.

// One value that differs.
struct ProfileDifference {
    size_t key;              // index into ProfileKeys()
    std::u16string tracker;  // as Get Parameter reads it from the tracker
    std::u16string profile;  // as the profile (or the window's field) holds it
};

// Every value that Set Parameter, writing `profile`, would change on a tracker whose
// configuration Get Parameter read as `tracker`, in the order of ProfileKeys(). Values are
// compared as a read would show the written one, so a profile's "07" or "1,,2," is no
// difference from a tracker's "7" or "1,2,". The header (IMEI, firmware) is not compared:
// Set Parameter never writes it.
std::vector<ProfileDifference> DiffWithTracker(const Profile& profile, const Profile& tracker);

// "[section] key".
std::string KeyName(size_t key);

// A value as a difference shows it: as a profile's entry would hold it, and quoted also
// when it is empty or holds a comma, so that the line around it reads one way only.
std::string ShownValue(std::u16string_view value);

// "[section] key: tracker VALUE, profile VALUE", each VALUE as ShownValue gives it.
std::string DifferenceLine(const ProfileDifference& difference);

}  // namespace quarnel
