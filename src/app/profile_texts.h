// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "i18n/lang_table.h"

namespace quarnel {

// The texts of the profile menu, its message boxes and the compare dialog: the entries
// of the language file's "[PROFILE]" section, in this order.
enum class ProfileText : size_t {
    OpenProfile,         // "Open Profile…"
    SaveProfile,         // "Save Profile…"
    CompareWithTracker,  // "Compare with Tracker…"
    MenuName,            // the menu's accessible name
    ProfileFiles,        // the file dialogs' first type, "Profiles (*.ini)"
    AllFiles,            // their second, "All Files (*.*)"
    CannotOpen,          // above the reasons a profile was refused
    MoreProblems,        // before the number of problems left out of that box
    SavedWithProblems,   // above the values that Open and `set` would refuse in a saved one
    CannotSave,          // above the reason a profile could not be written
    CompareTitle,        // the compare dialog's title
    WouldChange,         // above the list of differences
    NothingDiffers,      // the compare dialog's text when there are none
    SettingColumn,       // the list's columns
    KeyColumn,
    TrackerColumn,
    WindowColumn,
    Close,  // the compare dialog's button
};
inline constexpr size_t kProfileTextCount = 18;

// The English texts, which stand in for entries a language file lacks.
const std::array<std::u16string_view, kProfileTextCount>& EnglishProfileTexts();

// The text in the language shown: the language file's entry, or the English text when the
// file has no such entry (a file written before the menu existed). Never throws.
std::u16string ProfileTextOf(const CLangTable& table, ProfileText text);

}  // namespace quarnel
