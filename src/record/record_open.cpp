// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record/record_open.h"

#include "os/files.h"
#include "record/csv_store.h"
#include "record/pg_link.h"
#include "record/record_schema.h"
#include "record/sql_store.h"
#include "record/sqlite_link.h"

namespace quarnel::record {

namespace {

// Reading never creates tables: a database whose schema version is 0 is refused before
// PrepareSchema runs. Appending lets PrepareSchema apply the dialect's steps, and the store is
// given the resulting version.
std::unique_ptr<RecordStore> OpenSql(std::unique_ptr<SqlLink> link, OpenFor use,
                                     std::string& error) {
    if (use == OpenFor::Reading) {
        int version = 0;
        if (!ReadSchemaVersion(*link, version, error)) {
            return nullptr;
        }
        if (version == 0) {
            error = "holds no provisioning record";
            return nullptr;
        }
    }
    int version = 0;
    const std::vector<SchemaStep> steps = RecordSchema(link->Dialect());
    if (!PrepareSchema(*link, steps, version, error)) {
        return nullptr;
    }
    return std::make_unique<SqlStore>(std::move(link), version);
}

}  // namespace

// A CSV file becomes a store directly, while SQLite and PostgreSQL first give a link that OpenSql
// turns into a store. Whichever open fails sets the reason, and the target's text is put in front
// of it.
std::unique_ptr<RecordStore> OpenStore(const RecordTarget& target, OpenFor use, std::string& error,
                                       std::string* cutOff) {
    const bool write = use == OpenFor::Appending;
    std::unique_ptr<RecordStore> store;
    std::unique_ptr<SqlLink> link;
    switch (target.kind) {
        case StoreKind::Csv:
            store = CsvStore::Open(os::PathFromUtf8(target.location), write, CsvLayout::Full, error,
                                   cutOff);
            break;
        case StoreKind::Sqlite:
            link = SqliteLink::Open(os::PathFromUtf8(target.location), write, error);
            break;
        case StoreKind::Postgres:
            link = ConnectPostgres(target.location, error);
            break;
    }
    // There is no link when the CSV path was taken or the SQLite or PostgreSQL open failed.
    if (link) {
        store = OpenSql(std::move(link), use, error);
    }
    if (!store) {
        error = TargetText(target) + ": " + error;
    }
    return store;
}

}  // namespace quarnel::record
