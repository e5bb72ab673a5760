// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

#include "form/control_table.h"
#include "form/form_access.h"

namespace quarnel::test {

// What the form shows, one entry per control: "1021=60" for an edit's, a combo box's or a
// label's text, "1040=on" or "1040=off" for a check box. Texts are the device's single-byte
// texts, so each UTF-16 unit is kept as one byte.
inline std::vector<std::string> ShownFields(FormAccess& form) {
    std::vector<std::string> shown;
    for (const ControlSpec& c : ControlTable()) {
        if (c.id != 0 && (c.kind == ControlKind::Edit || c.kind == ControlKind::ComboBox ||
                          c.kind == ControlKind::Label)) {
            const std::u16string text = form.GetText(c.id);
            shown.push_back(std::to_string(c.id) + "=" + std::string(text.begin(), text.end()));
        } else if (c.kind == ControlKind::CheckBox) {
            shown.push_back(std::to_string(c.id) + (form.IsChecked(c.id) ? "=on" : "=off"));
        }
    }
    return shown;
}

}  // namespace quarnel::test
