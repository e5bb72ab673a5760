// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/profile_texts.h"

namespace quarnel {

// Holds the English texts of the profile menu, indexed by ProfileText. ProfileTextOf prefers the
// language file's "[PROFILE]" entry at that position and falls back to this array.
const std::array<std::u16string_view, kProfileTextCount>& EnglishProfileTexts() {
    static constexpr std::array<std::u16string_view, kProfileTextCount> kEnglish{
        u"Open Profile\u2026",
        u"Save Profile\u2026",
        u"Compare with Tracker\u2026",
        u"Profile",
        u"Profiles (*.ini)",
        u"All Files (*.*)",
        u"The profile cannot be opened, and no field was changed:",
        u"More problems, not shown:",
        u"The profile was saved, but these values must be changed before it can be opened or "
        u"written:",
        u"The profile cannot be saved:",
        u"Compare with Tracker",
        u"Set Parameter would change these values on the tracker:",
        u"The tracker holds every value shown in the window: Set Parameter would change "
        u"nothing.",
        u"Setting",
        u"Key",
        u"Tracker",
        u"Window",
        u"Close",
    };
    return kEnglish;
}

std::u16string ProfileTextOf(const CLangTable& table, ProfileText text) {
    const auto position = static_cast<size_t>(text);
    // Only the entry count is checked, so a language file with fewer entries gets its own texts
    // for the first positions and English for the rest.
    if (position < table.Count(LangSection::Profile)) {
        return table.Entry(LangSection::Profile, position);
    }
    return std::u16string(EnglishProfileTexts()[position]);
}

}  // namespace quarnel
