// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <string>

#include "form/form_access.h"

namespace quarnel {

// What the window calls the field of a profile key, in the language shown: the captions
// the form shows around it, as "Panel: Label" ("System Config: SMS Interval (s)",
// "Sleep Mode: Time to Sleep, Hour", "Buzzer On/Off: Geo Fence"). The captions are read from
// the form, so they are whatever the form shows. A field without a caption of its own (the
// hidden ones, the address mode boxes) gets its panel's title alone, or nothing.
std::u16string SettingName(FormAccess& form, size_t key);

}  // namespace quarnel
