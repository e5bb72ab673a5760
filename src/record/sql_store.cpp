// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record/sql_store.h"

namespace quarnel::record {

namespace {

// The columns after row_id and time_utc, as the table names them.
constexpr std::string_view kOtherColumns =
    "station, device_path, imei, firmware_before, firmware_after, command, profile, "
    "checksum, exit_status, result, duration_ms";

// The time as UtcText writes it: SQLite keeps that text; PostgreSQL keeps a timestamp.
std::string TimeColumn(SqlDialect d) {
    // PostgreSQL's timestamp is formatted back to UtcText's form, so RowFromFields reads the time
    // column of both dialects alike.
    return d == SqlDialect::Sqlite
               ? "time_utc"
               : "to_char(time_utc AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')";
}

// Each tracker's rows numbered from the newest; a tracker that could not be read is each
// row of its own.
constexpr std::string_view kNewestFirstByTracker =
    "ROW_NUMBER() OVER (PARTITION BY CASE WHEN imei = '' THEN row_id ELSE imei END "
    "ORDER BY time_utc DESC, row_id DESC) AS newest";

}  // namespace

// m_columns is built from m_link, which is declared, and so initialised, before it; the link must
// not be null.
SqlStore::SqlStore(std::unique_ptr<SqlLink> link, int schemaVersion)
    : m_link(std::move(link)),
      m_version(schemaVersion),
      m_columns("row_id, " + TimeColumn(m_link->Dialect()) + ", " + std::string(kOtherColumns)) {}

bool SqlStore::Insert(const RecordRow& row, bool& added, std::string& error) {
    const bool pg = m_link->Dialect() == SqlDialect::Postgres;
    // ON CONFLICT DO NOTHING with RETURNING yields a row only when the row was new, so an id
    // already present succeeds with `added` false. On PostgreSQL the time text is cast to
    // timestamptz.
    const std::string sql = "INSERT INTO quarnel_record (row_id, time_utc, " +
                            std::string(kOtherColumns) + ") VALUES ($1, " +
                            (pg ? "$2::timestamptz" : "$2") +
                            ", $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13) "
                            "ON CONFLICT (row_id) DO NOTHING RETURNING row_id";
    // The row is cleaned first, so the stored texts are what CleanText gives, matching the IMEI
    // that History cleans before it queries.
    const auto fields = RowFields(CleanRow(row));
    added = false;
    return m_link->Run(
        sql, {fields.begin(), fields.end()},
        [&added](const SqlLink::Row&) {
            added = true;
            return true;
        },
        error);
}

bool SqlStore::Append(const RecordRow& row, bool& added, std::string& error) {
    return Insert(row, added, error);
}

bool SqlStore::AppendAll(const std::vector<RecordRow>& rows, size_t& added, std::string& error) {
    added = 0;
    const bool sqlite = m_link->Dialect() == SqlDialect::Sqlite;
    // BEGIN IMMEDIATE takes SQLite's write lock at once, so a second writer waits at the start
    // rather than failing partway through.
    if (!m_link->Run(sqlite ? "BEGIN IMMEDIATE" : "BEGIN", {}, error)) {
        return false;
    }
    size_t newRows = 0;
    for (const RecordRow& row : rows) {
        bool one = false;
        if (!Insert(row, one, error)) {
            // The rollback's own error is dropped, which keeps the insert's reason in `error`.
            std::string ignored;
            m_link->Run("ROLLBACK", {}, ignored);
            return false;
        }
        newRows += one ? 1 : 0;
    }
    if (!m_link->Run("COMMIT", {}, error)) {
        std::string ignored;
        m_link->Run("ROLLBACK", {}, ignored);
        return false;
    }
    // `added` is set only after the commit; any failure leaves it 0, even when some inserts had
    // reported new rows.
    added = newRows;
    return true;
}

// Turns each result row into a RecordRow and hands it to `take`. A database error, an unreadable
// row and `take` stopping all end the run with false, and only the first two set `error`.
bool SqlStore::Rows(const std::string& sql, const std::vector<std::string>& params,
                    const std::function<bool(const RecordRow&)>& take, std::string& error) {
    bool stopped = false;
    std::string rowError;
    const bool ran = m_link->Run(
        sql, params,
        [&](const SqlLink::Row& fields) {
            std::array<std::string, kColumns.size()> texts;
            // A select list that yields a different number of columns than kColumns stops the run
            // at once.
            if (fields.size() != texts.size()) {
                rowError = "the record's table has other columns than expected";
                return false;
            }
            std::copy(fields.begin(), fields.end(), texts.begin());
            RecordRow row;
            if (!RowFromFields(texts, row, rowError)) {
                return false;
            }
            stopped = !take(row);
            return !stopped;
        },
        error);
    if (!ran) {
        return false;
    }
    // Stopping from the callback is not a failure of Run, as Value relies on, so the row's own
    // error must be checked separately.
    if (!rowError.empty()) {
        error = rowError;
        return false;
    }
    return !stopped;
}

bool SqlStore::History(const std::string& imei, std::vector<RecordRow>& rows, std::string& error) {
    rows.clear();
    // The IMEI is cleaned as Insert cleaned the stored one, so the same raw text finds its rows.
    return Rows(
        "SELECT " + m_columns +
            " FROM quarnel_record WHERE imei = $1 ORDER BY time_utc DESC, row_id DESC",
        {CleanText(imei)},
        [&rows](const RecordRow& row) {
            rows.push_back(row);
            return true;
        },
        error);
}

bool SqlStore::Latest(LatestOf which, std::vector<RecordRow>& rows, std::string& error) {
    rows.clear();
    std::string where;
    std::vector<std::string> params;
    // The filter runs inside the subquery, before the numbering. SuccessfulConfiguration therefore
    // gives each tracker's newest successful set or default, even when a later failed or other
    // command exists.
    if (which == LatestOf::SuccessfulConfiguration) {
        where = " WHERE exit_status = $1 AND command IN ($2, $3)";
        params = {"0", "set", "default"};
    }
    return Rows(
        "SELECT " + m_columns + " FROM (SELECT *, " + std::string(kNewestFirstByTracker) +
            " FROM quarnel_record" + where + ") AS latest WHERE newest = 1",
        params,
        [&rows](const RecordRow& row) {
            rows.push_back(row);
            return true;
        },
        error);
}

// Oldest first, with row_id breaking ties within one millisecond: the reverse of NewerFirst.
bool SqlStore::Each(const std::function<bool(const RecordRow&)>& take, std::string& error) {
    return Rows("SELECT " + m_columns + " FROM quarnel_record ORDER BY time_utc, row_id", {}, take,
                error);
}

bool SqlStore::Count(int64_t& rows, std::string& error) {
    std::string text;
    if (!m_link->Value("SELECT count(*) FROM quarnel_record", {}, text, error)) {
        return false;
    }
    // count(*) without GROUP BY always yields one row, so `text` holds a number here.
    rows = std::stoll(text);
    return true;
}

}  // namespace quarnel::record
