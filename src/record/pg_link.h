// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <map>
#include <memory>
#include <string>

#include "record/sql_link.h"

namespace quarnel::record {

// Opens a connection to the PostgreSQL server that `connection` names (a postgresql:// URI
// or libpq's keyword form), as libpq reads it: the password from PostgreSQL's password
// file or service file, TLS as its sslmode says. Unless the string says otherwise, a
// server that does not answer is given up after 10 s. Nothing, with the reason, when the
// connection fails, or in a build without a PostgreSQL client.
std::unique_ptr<SqlLink> ConnectPostgres(const std::string& connection, std::string& error);

// Whether this build has a PostgreSQL client.
bool HasPostgresClient();

}  // namespace quarnel::record
