// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record/outbox.h"

#include <cerrno>
#include <system_error>

#include "os/user_places.h"
#include "record/sqlite_link.h"

namespace quarnel::record {

namespace {

// Kept in SQLite's user_version. Open refuses a higher number and creates the table only when it
// reads "0".
constexpr int kOutboxVersion = 1;

// The order of RowFields and RowFromFields. Add binds these as $2 to $14, after the target as $1,
// and Waiting selects them in this order to rebuild each row.
constexpr std::string_view kColumnList =
    "row_id, time_utc, station, device_path, imei, firmware_before, firmware_after, command, "
    "profile, checksum, exit_status, result, duration_ms";

// The order rows were added in: the rowid SQLite gives each.
constexpr std::string_view kCreate =
    "CREATE TABLE IF NOT EXISTS outbox (target TEXT NOT NULL, row_id TEXT NOT NULL UNIQUE, "
    "time_utc TEXT NOT NULL, station TEXT NOT NULL, device_path TEXT NOT NULL, "
    "imei TEXT NOT NULL, firmware_before TEXT NOT NULL, firmware_after TEXT NOT NULL, "
    "command TEXT NOT NULL, profile TEXT NOT NULL, checksum TEXT NOT NULL, "
    "exit_status TEXT NOT NULL, result TEXT NOT NULL, duration_ms TEXT NOT NULL)";

}  // namespace

Outbox::Outbox(std::unique_ptr<SqliteLink> link, std::filesystem::path file)
    : m_link(std::move(link)), m_file(std::move(file)) {}

Outbox::~Outbox() = default;

// A failure at any step leaves `error` with its reason and drops the link; the file name is put in
// front of the reason once, at the end.
std::unique_ptr<Outbox> Outbox::Open(const std::filesystem::path& file, std::string& error) {
    const std::filesystem::path folder = file.parent_path();
    if (!folder.empty() && !os::MakePrivateFolders(folder)) {
        error = "the outbox " + file.string() +
                " cannot be created: " + std::error_code(errno, std::generic_category()).message();
        return nullptr;
    }
    std::unique_ptr<SqliteLink> link = SqliteLink::Open(file, true, error);
    std::string version;
    // A newer version is refused before anything is written, so a newer program's file is left
    // unchanged.
    if (link && link->Value("PRAGMA user_version", {}, version, error) &&
        std::stoi(version) > kOutboxVersion) {
        error = "it was made by a newer quarnelctl";
        link.reset();
    }
    // A new file reads user_version 0: the table is created first and the version set after it,
    // and if either step fails the outbox is not opened. A file already at version 1 skips both
    // steps.
    if (link && version == "0" &&
        !(link->Run(std::string(kCreate), {}, error) &&
          link->Run("PRAGMA user_version = " + std::to_string(kOutboxVersion), {}, error))) {
        link.reset();
    }
    if (!link) {
        error = "the outbox " + file.string() + ": " + error;
        return nullptr;
    }
    return std::unique_ptr<Outbox>(new Outbox(std::move(link), file));
}

// CleanRow comes first, so every text is valid UTF-8 within the length limit. A row_id already
// present leaves the table unchanged and still returns true, so adding the same row again never
// stores it twice.
bool Outbox::Add(const std::string& target, const RecordRow& row, std::string& error) {
    const auto fields = RowFields(CleanRow(row));
    std::vector<std::string> params{target};
    params.insert(params.end(), fields.begin(), fields.end());
    return m_link->Run("INSERT INTO outbox (target, " + std::string(kColumnList) +
                           ") VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, "
                           "$14) ON CONFLICT (row_id) DO NOTHING",
                       params, error);
}

// Oldest first means by SQLite's rowid, the order of Add. The limit is bound as text.
bool Outbox::Waiting(const std::string& target, size_t limit, std::vector<RecordRow>& rows,
                     std::string& error) {
    rows.clear();
    std::string rowError;
    const bool ran = m_link->Run(
        "SELECT " + std::string(kColumnList) +
            " FROM outbox WHERE target = $1 ORDER BY rowid LIMIT $2",
        {target, std::to_string(limit)},
        [&](const SqlLink::Row& fields) {
            // Each fetched row is copied into the fixed array that RowFromFields takes.
            std::array<std::string, kColumns.size()> texts;
            std::copy(fields.begin(), fields.end(), texts.begin());
            RecordRow row;
            if (!RowFromFields(texts, row, rowError)) {
                // Returning false stops the fetch, but Run still reports success, which is why
                // rowError is checked after it.
                return false;
            }
            rows.push_back(std::move(row));
            return true;
        },
        error);
    // `rows` keeps the rows read before the bad one, yet the call fails with the row's reason.
    if (ran && !rowError.empty()) {
        error = rowError;
        return false;
    }
    return ran;
}

// Every delete runs in one IMMEDIATE transaction. If one delete fails, the rollback leaves every
// row in place. An id that is not present deletes nothing and is not an error.
bool Outbox::Remove(const std::vector<std::string>& rowIds, std::string& error) {
    // A removal that a crash undoes only sends the row again, which its record ignores:
    // it need not wait for the disk, as an addition must.
    if (!m_link->Run("PRAGMA synchronous = NORMAL", {}, error) ||
        !m_link->Run("BEGIN IMMEDIATE", {}, error)) {
        return false;
    }
    for (const std::string& id : rowIds) {
        if (!m_link->Run("DELETE FROM outbox WHERE row_id = $1", {id}, error)) {
            std::string ignored;
            m_link->Run("ROLLBACK", {}, ignored);
            // Durability goes back to FULL after a rollback, as it does after a commit, so the
            // next Add waits for the disk again.
            m_link->Run("PRAGMA synchronous = FULL", {}, ignored);
            return false;
        }
    }
    return m_link->Run("COMMIT", {}, error) && m_link->Run("PRAGMA synchronous = FULL", {}, error);
}

bool Outbox::Count(const std::string& target, int64_t& rows, std::string& error) {
    std::string text;
    if (!m_link->Value("SELECT count(*) FROM outbox WHERE target = $1", {target}, text, error)) {
        return false;
    }
    // count(*) arrives as text and is parsed here.
    rows = std::stoll(text);
    return true;
}

// Targets come in the order of each one's oldest waiting row.
bool Outbox::Targets(std::vector<std::pair<std::string, int64_t>>& waiting, std::string& error) {
    waiting.clear();
    return m_link->Run(
        "SELECT target, count(*) FROM outbox GROUP BY target ORDER BY min(rowid)", {},
        [&waiting](const SqlLink::Row& row) {
            waiting.emplace_back(row.at(0), std::stoll(row.at(1)));
            return true;
        },
        error);
}

}  // namespace quarnel::record
