// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "params/transaction_outcome.h"

#include "form/utf8.h"

namespace quarnel {

// Builds a readable action for the given item from its UTF-8 name; a negative entry, the default
// -1, leaves out the number.
std::string ItemAction(bool reading, const ParamItem& item, int entry) {
    std::string text = reading ? "the reading of " : "the writing of ";
    text += EncodeUtf8(item.name);
    if (entry >= 0) {
        // Entries are counted from zero here but shown from one, so entry 2 reads "number 3".
        text += " number " + std::to_string(entry + 1);
    }
    return text;
}

}  // namespace quarnel
