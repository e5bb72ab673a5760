// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record/record_store.h"

namespace quarnel::record {

bool NewerFirst(const RecordRow& a, const RecordRow& b) {
    return a.timeMs != b.timeMs ? a.timeMs > b.timeMs : a.rowId > b.rowId;
}

}  // namespace quarnel::record
