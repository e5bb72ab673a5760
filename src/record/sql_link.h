// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quarnel::record {

// What differs between the SQL databases that keep a record: the statements are the same
// otherwise.
enum class SqlDialect { Sqlite, Postgres };

// One connection to an SQL database, used by one thread at a time. Every statement is
// prepared once and kept, and takes its values as parameters ($1, $2, ...), never in its
// text: whatever an IMEI or a station name holds is data.
class SqlLink {
public:
    using Row = std::vector<std::string>;

    virtual ~SqlLink() = default;

    virtual SqlDialect Dialect() const = 0;

    // Runs `sql` with `params` (as text; the database converts them to the columns' types).
    // `take` (may be empty) gets each result row, every column as text (NULL as empty) and
    // returns false to stop. False, with the database's reason in `error`, when it failed.
    virtual bool Run(const std::string& sql, const std::vector<std::string>& params,
                     const std::function<bool(const Row&)>& take, std::string& error) = 0;

    // Whether the connection is lost (the server went away): a new link is needed.
    virtual bool Broken() const { return false; }

    // Runs a statement without result rows.
    bool Run(const std::string& sql, const std::vector<std::string>& params, std::string& error) {
        return Run(sql, params, {}, error);
    }
    // The first column of the first row, or `none` when there is no row.
    bool Value(const std::string& sql, const std::vector<std::string>& params, std::string& value,
               std::string& error, const std::string& none = {});
};

}  // namespace quarnel::record
