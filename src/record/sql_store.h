// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>

#include "record/record_store.h"
#include "record/sql_link.h"

namespace quarnel::record {

// The record in an SQL database (SQLite or PostgreSQL): the same statements on both, each
// prepared with parameters. The link's schema must be current (PrepareSchema).
class SqlStore : public RecordStore {
public:
    SqlStore(std::unique_ptr<SqlLink> link, int schemaVersion);

    bool Append(const RecordRow& row, bool& added, std::string& error) override;
    bool History(const std::string& imei, std::vector<RecordRow>& rows,
                 std::string& error) override;
    bool Latest(LatestOf which, std::vector<RecordRow>& rows, std::string& error) override;
    bool Each(const std::function<bool(const RecordRow&)>& take, std::string& error) override;
    bool Count(int64_t& rows, std::string& error) override;
    int SchemaVersion() const override { return m_version; }

    // Appends every row in one transaction: all of them are in the record afterwards, or
    // (false) none that was not there before. `added` counts the new ones.
    bool AppendAll(const std::vector<RecordRow>& rows, size_t& added, std::string& error);

    SqlLink& Link() { return *m_link; }

private:
    bool Insert(const RecordRow& row, bool& added, std::string& error);
    bool Rows(const std::string& sql, const std::vector<std::string>& params,
              const std::function<bool(const RecordRow&)>& take, std::string& error);

    std::unique_ptr<SqlLink> m_link;
    int m_version;
    std::string m_columns;  // the select list
};

}  // namespace quarnel::record
