// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record/sqlite_link.h"

#include <sqlite3.h>

#include <cerrno>
#include <system_error>

#include "os/files.h"

namespace quarnel::record {

namespace {

// Passed to sqlite3_busy_timeout as 30000 ms, so a lock held by another connection is retried for
// up to 30 seconds before a statement reports busy.
constexpr int kBusyWaitMs = 30000;

// SQLite numbers its parameters ?1, ?2, ...: the statements are written with $1, $2, ...
// as PostgreSQL numbers them.
std::string SqliteParameters(const std::string& sql) {
    std::string out = sql;
    // Each '$' is looked at once, and the search resumes just after it. Example: "WHERE a = $1 AND
    // b = $2" becomes "WHERE a = ?1 AND b = ?2", keeping the numbers, so one parameter can be used
    // twice.
    for (size_t at = out.find('$'); at != std::string::npos; at = out.find('$', at + 1)) {
        // Only a '$' followed by a digit is a parameter. A trailing '$', or one before a letter,
        // is left as it is; the at + 1 check keeps out[at + 1] in range.
        if (at + 1 < out.size() && out[at + 1] >= '0' && out[at + 1] <= '9') {
            out[at] = '?';
        }
    }
    return out;
}

// Creates `file` owner-only when it is missing, so SQLite finds it there and keeps its
// permissions.
bool CreatePrivate(const std::filesystem::path& file, std::string& error) {
    os::FileInfo info;
    // An existing path is left alone here; Open has already checked that it is a regular file.
    if (os::Stat(file, info)) {
        return true;
    }
    const int fd = os::OpenPrivate(file, os::Access::ReadWriteCreate);
    // A failed close also counts as failure, so success means the file was both created and
    // closed.
    if (fd < 0 || !os::Close(fd)) {
        error = std::error_code(errno, std::generic_category()).message();
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<SqliteLink> SqliteLink::Open(const std::filesystem::path& file, bool create,
                                             std::string& error) {
    os::FileInfo info;
    if (!os::Stat(file, info)) {
        // Only a missing file (ENOENT) may be created, and only with `create`; any other stat
        // error, such as a denied permission, is reported with errno's message.
        if (!create || errno != ENOENT) {
            error = std::error_code(errno, std::generic_category()).message();
            return nullptr;
        }
        if (!CreatePrivate(file, error)) {
            return nullptr;
        }
    } else if (!info.regular) {
        error = "not a file";
        return nullptr;
    }
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE, SQLite opens only an existing file, which is why a missing file
    // was created just before. NOMUTEX means SQLite does not serialize calls on this connection
    // itself.
    const int opened = sqlite3_open_v2(os::Utf8FromPath(file).c_str(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails. Its message is then more
        // precise, and the handle must still be closed.
        error = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(opened);
        sqlite3_close(db);
        return nullptr;
    }
    // Wrapped before the steps below, so every early return closes the connection through the
    // destructor.
    std::unique_ptr<SqliteLink> link(new SqliteLink(db));
    // A record handed over from elsewhere is data, not code: its schema may not call
    // functions with side effects, nor may anything write into the schema itself.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_busy_timeout(db, kBusyWaitMs);
    std::string mode;
    // Setting WAL mode returns the resulting mode as a row, so it goes through Value. It is also
    // the first statement that reads the file, so a file that is not a database fails here.
    if (!link->Value("PRAGMA journal_mode = WAL", {}, mode, error) ||
        !link->Run("PRAGMA synchronous = FULL", {}, error)) {
        // Only SQLite's text for a foreign file is reworded; other errors pass through unchanged.
        if (error == "file is not a database") {
            error = "not an SQLite file";
        }
        return nullptr;
    }
    return link;
}

SqliteLink::~SqliteLink() {
    // Every cached statement is finalized before the close; sqlite3_close refuses with SQLITE_BUSY
    // while statements are still unfinalized.
    for (auto& [sql, statement] : m_statements) {
        sqlite3_finalize(statement);
    }
    sqlite3_close(m_db);
}

sqlite3_stmt* SqliteLink::Prepared(const std::string& sql, std::string& error) {
    // Statements are cached by the SQL as callers wrote it (with $ parameters), so a repeated
    // query skips both the rewrite and the prepare.
    if (const auto found = m_statements.find(sql); found != m_statements.end()) {
        return found->second;
    }
    const std::string text = SqliteParameters(sql);
    sqlite3_stmt* statement = nullptr;
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement is kept for reuse. Passing the byte
    // length spares SQLite a search for the terminator.
    if (sqlite3_prepare_v3(m_db, text.c_str(), static_cast<int>(text.size()),
                           SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(m_db);
        // A failed prepare is not cached, so the next call with the same SQL tries again.
        sqlite3_finalize(statement);
        return nullptr;
    }
    m_statements.emplace(sql, statement);
    return statement;
}

bool SqliteLink::Run(const std::string& sql, const std::vector<std::string>& params,
                     const std::function<bool(const Row&)>& take, std::string& error) {
    sqlite3_stmt* statement = Prepared(sql, error);
    if (statement == nullptr) {
        return false;
    }
    for (size_t i = 0; i < params.size(); ++i) {
        // SQLite parameters are 1-based, so params[0] binds ?1. SQLITE_TRANSIENT makes SQLite copy
        // the text. Every value is bound as text.
        sqlite3_bind_text(statement, static_cast<int>(i + 1), params[i].data(),
                          static_cast<int>(params[i].size()), SQLITE_TRANSIENT);
    }
    bool ok = true;
    for (;;) {
        const int step = sqlite3_step(statement);
        if (step == SQLITE_DONE) {
            break;
        }
        if (step != SQLITE_ROW) {
            error = sqlite3_errmsg(m_db);
            ok = false;
            break;
        }
        // With no callback, the rows are still stepped through to the end, so a statement that
        // returns rows still runs in full.
        if (!take) {
            continue;
        }
        // Every column is read as text. A NULL column gives a null pointer and stays an empty
        // string, so NULL and '' look alike to the callback.
        Row row(static_cast<size_t>(sqlite3_column_count(statement)));
        for (size_t c = 0; c < row.size(); ++c) {
            const auto* text = sqlite3_column_text(statement, static_cast<int>(c));
            if (text != nullptr) {
                // The length comes from sqlite3_column_bytes, called after sqlite3_column_text, so
                // zero bytes inside the text are kept.
                row[c].assign(
                    reinterpret_cast<const char*>(text),
                    static_cast<size_t>(sqlite3_column_bytes(statement, static_cast<int>(c))));
            }
        }
        // A false return stops early without being an error: ok stays true.
        if (!take(row)) {
            break;
        }
    }
    // Reset and clear bindings on every path, so the cached statement is ready for the next call
    // and keeps no old parameters.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return ok;
}

}  // namespace quarnel::record
