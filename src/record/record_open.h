// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>
#include <string>

#include "record/record_store.h"
#include "record/record_target.h"

namespace quarnel::record {

// How a record is opened.
enum class OpenFor {
    Reading,    // it must exist and hold a record
    Appending,  // created when missing (a file, the tables)
};

// Opens the record `target` names, its schema brought to this program's version (an older
// one upgraded in one transaction; a newer one refused, unchanged). Nothing, with the
// reason after the target's name, when it cannot be opened. For a CSV file, `cutOff`
// receives a row cut short at its end that appending removed.
std::unique_ptr<RecordStore> OpenStore(const RecordTarget& target, OpenFor use, std::string& error,
                                       std::string* cutOff = nullptr);

}  // namespace quarnel::record
