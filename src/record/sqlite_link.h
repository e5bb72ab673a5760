// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "record/sql_link.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quarnel::record {

// An SQLite file through SQLite's own library. Commits reach the disk before they return
// (write-ahead log, synchronous FULL). Another process that holds the file's write lock is
// waited for (up to 30 s) rather than failed.
class SqliteLink : public SqlLink {
public:
    // Opens the SQLite file `file`. With `create`, a missing file is created readable and
    // writable by its owner alone (it names where trackers were installed); SQLite's
    // journal files beside it take the same permissions. Nothing, with the reason, when it
    // cannot be opened or is no SQLite file.
    static std::unique_ptr<SqliteLink> Open(const std::filesystem::path& file, bool create,
                                            std::string& error);
    ~SqliteLink() override;

    SqlDialect Dialect() const override { return SqlDialect::Sqlite; }
    using SqlLink::Run;
    bool Run(const std::string& sql, const std::vector<std::string>& params,
             const std::function<bool(const Row&)>& take, std::string& error) override;

private:
    explicit SqliteLink(sqlite3* db) : m_db(db) {}
    sqlite3_stmt* Prepared(const std::string& sql, std::string& error);

    sqlite3* m_db;
    std::map<std::string, sqlite3_stmt*> m_statements;
};

}  // namespace quarnel::record
