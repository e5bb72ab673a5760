// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record/record_schema.h"

#include <charconv>

namespace quarnel::record {

namespace {

std::string Table(std::string_view timeType, std::string_view bigint) {
    return "CREATE TABLE quarnel_record ("
           "row_id TEXT PRIMARY KEY NOT NULL, "
           "time_utc " +
           std::string(timeType) +
           " NOT NULL, "
           "station TEXT NOT NULL, "
           "device_path TEXT NOT NULL, "
           "imei TEXT NOT NULL, "
           "firmware_before TEXT NOT NULL, "
           "firmware_after TEXT NOT NULL, "
           "command TEXT NOT NULL, "
           "profile TEXT NOT NULL, "
           "checksum TEXT NOT NULL, "
           "exit_status INTEGER NOT NULL, "
           "result TEXT NOT NULL, "
           "duration_ms " +
           std::string(bigint) + " NOT NULL)";
}

bool Begin(SqlLink& link, std::string& error) {
    if (link.Dialect() == SqlDialect::Sqlite) {
        // Takes the write lock now: a second station waits here rather than failing later.
        return link.Run("BEGIN IMMEDIATE", {}, error);
    }
    return link.Run("BEGIN", {}, error) &&
           link.Run("SELECT pg_advisory_xact_lock($1)", {std::string(kSchemaLockKey)}, error);
}

void Rollback(SqlLink& link) {
    std::string ignored;
    link.Run("ROLLBACK", {}, ignored);
}

}  // namespace

std::vector<SchemaStep> RecordSchema(SqlDialect d) {
    const bool pg = d == SqlDialect::Postgres;
    return {
        {1,
         {Table(pg ? "TIMESTAMPTZ" : "TEXT", pg ? "BIGINT" : "INTEGER"),
          "CREATE INDEX quarnel_record_by_tracker ON quarnel_record (imei, time_utc)",
          "CREATE TABLE quarnel_record_schema (version INTEGER NOT NULL)"}},
    };
}

bool ReadSchemaVersion(SqlLink& link, int& version, std::string& error) {
    const std::string exists =
        link.Dialect() == SqlDialect::Sqlite
            ? "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = $1"
            // From the catalogue's table with the statement's own snapshot, not with
            // to_regclass: that looks in the connection's catalogue cache, which keeps
            // "no such table" from a look before the schema lock until the next lock on a
            // table; a station that waited for the lock while another made the tables
            // would then try to make them again.
            : "SELECT count(*) FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
              "ON n.oid = c.relnamespace WHERE c.relname = $1 AND n.nspname = "
              "current_schema()";
    std::string found;
    if (!link.Value(exists, {"quarnel_record_schema"}, found, error)) {
        return false;
    }
    version = 0;
    if (found == "0") {
        return true;
    }
    std::string text;
    if (!link.Value("SELECT max(version) FROM quarnel_record_schema", {}, text, error)) {
        return false;
    }
    const auto [at, fault] = std::from_chars(text.data(), text.data() + text.size(), version);
    if (fault != std::errc() || at != text.data() + text.size()) {
        error = "the record's schema version cannot be read";
        return false;
    }
    return true;
}

bool PrepareSchema(SqlLink& link, std::span<const SchemaStep> steps, int& version,
                   std::string& error) {
    const int latest = steps.empty() ? 0 : steps.back().version;
    // A record that is up to date needs neither the lock nor a transaction: stations that
    // open it at once do not wait for each other.
    if (ReadSchemaVersion(link, version, error) && version == latest && latest > 0) {
        return true;
    }
    if (!Begin(link, error)) {
        return false;
    }
    if (!ReadSchemaVersion(link, version, error)) {
        Rollback(link);
        return false;
    }
    if (version > latest) {
        Rollback(link);
        error = "the record has schema version " + std::to_string(version) +
                ", newer than this quarnelctl knows (up to " + std::to_string(latest) +
                "): use a newer quarnelctl; nothing was changed";
        return false;
    }
    const int from = version;
    for (const SchemaStep& step : steps) {
        if (step.version <= from) {
            continue;
        }
        for (const std::string& statement : step.statements) {
            if (!link.Run(statement, {}, error)) {
                Rollback(link);
                error = (from == 0 ? "cannot create the record's tables: "
                                   : "cannot upgrade the record from schema version " +
                                         std::to_string(from) + " to " +
                                         std::to_string(step.version) + ": ") +
                        error + "; nothing was changed";
                return false;
            }
        }
    }
    if (latest > from) {
        const bool stored =
            from == 0 ? link.Run("INSERT INTO quarnel_record_schema (version) VALUES ($1)",
                                 {std::to_string(latest)}, error)
                      : link.Run("UPDATE quarnel_record_schema SET version = $1",
                                 {std::to_string(latest)}, error);
        if (!stored) {
            Rollback(link);
            return false;
        }
    }
    if (!link.Run("COMMIT", {}, error)) {
        Rollback(link);
        return false;
    }
    version = latest > from ? latest : from;
    return true;
}

}  // namespace quarnel::record
