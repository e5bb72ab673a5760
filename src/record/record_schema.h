// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "record/sql_link.h"

namespace quarnel::record {

// One step of the record's schema: the statements that bring a record from the version
// before to `version`.
struct SchemaStep {
    int version;
    std::vector<std::string> statements;
};

// The PostgreSQL advisory lock a station holds for the length of the transaction that
// makes or upgrades the record's schema, so that two stations never make the tables at
// once; whoever changes the schema by hand takes it too. ("quarnel" in ASCII.)
inline constexpr std::string_view kSchemaLockKey = "31367504521127276";

// The record's schema as this program knows it, step by step from an empty database.
std::vector<SchemaStep> RecordSchema(SqlDialect dialect);

// Brings the record that `link` reaches to the last version of `steps`, in one transaction:
// it is upgraded whole or not at all. Several stations may do this at once; one does it,
// the others find it done. `version` receives the version the record has then. A record of
// a newer version than `steps` knows is refused and left as it is, as is one that cannot
// be upgraded (a role that may not create tables); false, with the reason, then.
bool PrepareSchema(SqlLink& link, std::span<const SchemaStep> steps, int& version,
                   std::string& error);

// The version of the record's schema without changing anything: 0 when it has none yet.
bool ReadSchemaVersion(SqlLink& link, int& version, std::string& error);

}  // namespace quarnel::record
