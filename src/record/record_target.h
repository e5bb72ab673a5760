// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>

namespace quarnel::record {

// What keeps a record.
enum class StoreKind {
    Csv,       // a CSV file: FILE.csv, or csv:FILE
    Sqlite,    // an SQLite file: any other FILE, or sqlite:FILE
    Postgres,  // postgresql://... or postgres://..., or libpq's "host=... dbname=..." form
};

// A record as --record names it.
struct RecordTarget {
    StoreKind kind = StoreKind::Sqlite;
    std::string location;  // the file (UTF-8), or the connection string as libpq reads it
};

// Which store `text` names. False, with the reason, for an empty name, and for a
// PostgreSQL connection string that holds a password or that this build cannot use (one
// without a PostgreSQL client).
bool ParseTarget(std::string_view text, RecordTarget& target, std::string& error);

// The target as messages show it: the file, or the connection string (which never holds a
// password: ParseTarget refuses those).
std::string TargetText(const RecordTarget& target);

// For a PostgreSQL connection string: false, with the reason, when it holds a password (or
// the client key's passphrase), cannot be read, or this build has no PostgreSQL client.
// Passwords belong in PostgreSQL's password file or service file, which libpq reads.
bool CheckConnectionString(std::string_view text, std::string& error);

}  // namespace quarnel::record
