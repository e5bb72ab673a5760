// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record/sql_link.h"

namespace quarnel::record {

bool SqlLink::Value(const std::string& sql, const std::vector<std::string>& params,
                    std::string& value, std::string& error, const std::string& none) {
    // This is set first, so a statement that returns no row leaves `none`. The callback returns
    // false to stop after the first row, and an empty row gives an empty value.
    value = none;
    return Run(
        sql, params,
        [&value](const Row& row) {
            value = row.empty() ? std::string() : row.front();
            return false;
        },
        error);
}

}  // namespace quarnel::record
