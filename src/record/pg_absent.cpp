// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// A build without PostgreSQL's client library: the CSV and SQLite records only.
#include "record/pg_link.h"
#include "record/record_target.h"

namespace quarnel::record {

namespace {

constexpr std::string_view kNoClient =
    "this build of quarnelctl has no PostgreSQL client, so it cannot keep a record in "
    "PostgreSQL: record into an SQLite file (--record installs.db) and copy its rows over "
    "with quarnelctl record export, or use a build that has one";

}  // namespace

bool HasPostgresClient() {
    return false;
}

bool CheckConnectionString(std::string_view, std::string& error) {
    error = kNoClient;
    return false;
}

std::unique_ptr<SqlLink> ConnectPostgres(const std::string&, std::string& error) {
    error = kNoClient;
    return nullptr;
}

}  // namespace quarnel::record
