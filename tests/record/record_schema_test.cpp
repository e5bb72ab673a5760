// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The record's schema version: an older record brought up to date in one transaction, a
// newer one refused and left as it is. On the SQL stores (SQLite, PostgreSQL).
#include "record/record_schema.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "record/pg_link.h"
#include "record/record_open.h"
#include "record/record_targets.h"
#include "record/sqlite_link.h"
#include "support/row_name.h"

namespace quarnel::record {
namespace {

using test::PrintTo;

// Runs schema tests against each SQL store in kSql: SQLite always, and PostgreSQL only when built
// with QUARNEL_TEST_POSTGRES. The fixture makes a fresh target from RecordTargets and opens raw
// SqlLink connections beside the store. One test raises the stored version past what the program
// knows and expects every kind of open to refuse without touching the data. Another adds a failing
// step 2, checks that the whole upgrade rolls back, then sees it succeed once the bad statement is
// gone. A PostgreSQL-only test holds the schema lock in one connection while another prepares the
// schema.
struct SqlCase {
    const char* name;
    StoreKind kind;
};

class RecordSchemaTest : public ::testing::TestWithParam<SqlCase> {
protected:
    // A new target for each test, so no test sees another's tables.
    void SetUp() override { m_target = m_targets.Make(GetParam().kind); }

    std::unique_ptr<SqlLink> Link() {
        std::string error;
        // The link talks to the database directly, without OpenStore's schema check, so the test
        // can change the version table.
        std::unique_ptr<SqlLink> link = m_target.kind == StoreKind::Sqlite
                                            ? SqliteLink::Open(m_target.location, true, error)
                                            : ConnectPostgres(m_target.location, error);
        // EXPECT, not ASSERT: ASSERT needs a void function. Callers check the pointer themselves.
        EXPECT_TRUE(link) << error;
        return link;
    }

    int64_t Rows(SqlLink& link) {
        std::string count;
        std::string error;
        EXPECT_TRUE(link.Value("SELECT count(*) FROM quarnel_record", {}, count, error)) << error;
        return std::stoll(count);
    }

    test::RecordTargets m_targets;
    RecordTarget m_target;
};

TEST_P(RecordSchemaTest, RefusesARecordOfANewerSchemaAndLeavesItAsItIs) {
    {
        std::string error;
        // Opened and released inside its own block, so the record exists at version 1 with one row
        // before the raw link edits it.
        auto store = OpenStore(m_target, OpenFor::Appending, error);
        ASSERT_TRUE(store) << error;
        bool added = false;
        ASSERT_TRUE(
            store->Append(test::SampleRow("kept", 1717243200000, "356938035643809"), added, error))
            << error;
    }
    auto link = Link();
    ASSERT_TRUE(link);
    std::string error;
    // 7 is above the highest version known, which the message below gives as 1.
    ASSERT_TRUE(link->Run("UPDATE quarnel_record_schema SET version = $1", {"7"}, error)) << error;

    // Both ways of opening must refuse with the same wording.
    for (OpenFor use : {OpenFor::Appending, OpenFor::Reading}) {
        EXPECT_FALSE(OpenStore(m_target, use, error));
        EXPECT_NE(error.find("schema version 7, newer than this quarnelctl knows (up to 1)"),
                  std::string::npos)
            << error;
        EXPECT_NE(error.find("nothing was changed"), std::string::npos) << error;
    }
    int version = 0;
    // The version is still 7 and the one row is still there: the refusal changed nothing.
    ASSERT_TRUE(ReadSchemaVersion(*link, version, error)) << error;
    EXPECT_EQ(version, 7);
    EXPECT_EQ(Rows(*link), 1);
}

// An upgrade that fails half way leaves the record as it was: its rows, its tables and its
// version. One that works moves every step and the version together.
TEST_P(RecordSchemaTest, UpgradesInOneTransaction) {
    auto link = Link();
    ASSERT_TRUE(link);
    // Steps in the link's SQL dialect. On an empty database PrepareSchema applies them and reports
    // version 1.
    std::vector<SchemaStep> steps = RecordSchema(link->Dialect());
    int version = 0;
    std::string error;
    ASSERT_TRUE(PrepareSchema(*link, steps, version, error)) << error;
    ASSERT_EQ(version, 1);
    // A row made under version 1, so the upgrade has existing data to keep.
    ASSERT_TRUE(
        link->Run("INSERT INTO quarnel_record (row_id, time_utc, station, device_path, "
                  "imei, firmware_before, firmware_after, command, profile, checksum, "
                  "exit_status, result, duration_ms) VALUES ($1, $2, '', '', '', '', '', "
                  "'set', '', '', 0, 'OK', 0)",
                  {"old", "2024-06-01T12:00:00.000Z"}, error))
        << error;

    // The third statement is invalid, so the first two run inside the transaction and must then be
    // undone.
    steps.push_back({2,
                     {"ALTER TABLE quarnel_record ADD COLUMN site TEXT NOT NULL DEFAULT ''",
                      "CREATE TABLE quarnel_record_sites (name TEXT)", "THIS IS NO STATEMENT"}});
    EXPECT_FALSE(PrepareSchema(*link, steps, version, error));
    EXPECT_NE(error.find("cannot upgrade the record from schema version 1 to 2"), std::string::npos)
        << error;
    ASSERT_TRUE(ReadSchemaVersion(*link, version, error)) << error;
    EXPECT_EQ(version, 1);
    // The half-made step's table is not there either.
    auto fresh = Link();
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->Run("SELECT count(*) FROM quarnel_record_sites", {}, error));

    // With the bad statement gone, step 2 is valid. PrepareSchema starts from the stored version 1
    // and brings the schema to 2.
    steps.back().statements.pop_back();
    ASSERT_TRUE(PrepareSchema(*fresh, steps, version, error)) << error;
    EXPECT_EQ(version, 2);
    EXPECT_TRUE(fresh->Run("SELECT site FROM quarnel_record", {}, error)) << error;
    EXPECT_TRUE(fresh->Run("SELECT name FROM quarnel_record_sites", {}, error)) << error;
    int stored = 0;
    ASSERT_TRUE(ReadSchemaVersion(*fresh, stored, error)) << error;
    EXPECT_EQ(stored, 2);
    // The row from version 1 survives the upgrade.
    EXPECT_EQ(Rows(*fresh), 1);
}

#ifdef QUARNEL_TEST_POSTGRES
// Stations that start at once: one makes the tables while another waits for the schema lock.
// The one that waited must find them made, whatever it had looked up before it waited.
TEST(RecordSchemaOnPostgres, AStationThatWaitedForTheLockFindsTheTablesMade) {
    test::RecordTargets targets;
    const RecordTarget target = targets.Make(StoreKind::Postgres);
    std::string error;
    // Three connections: maker holds the lock and makes the tables, waiter runs PrepareSchema on
    // the station thread, and watcher polls pg_locks from outside both.
    auto maker = ConnectPostgres(target.location, error);
    ASSERT_TRUE(maker) << error;
    auto waiter = ConnectPostgres(target.location, error);
    ASSERT_TRUE(waiter) << error;
    auto watcher = ConnectPostgres(target.location, error);
    ASSERT_TRUE(watcher) << error;
    ASSERT_TRUE(maker->Run("BEGIN", {}, error)) << error;
    // pg_advisory_xact_lock holds kSchemaLockKey until maker's transaction ends, so the waiter
    // stays blocked until COMMIT or ROLLBACK.
    ASSERT_TRUE(
        maker->Run("SELECT pg_advisory_xact_lock($1)", {std::string(kSchemaLockKey)}, error))
        << error;

    bool prepared = false;
    int version = 0;
    std::string waiterError;
    // prepared, version and waiterError are written by the thread and read only after join.
    std::thread station([&] {
        const std::vector<SchemaStep> steps = RecordSchema(SqlDialect::Postgres);
        prepared = PrepareSchema(*waiter, steps, version, waiterError);
    });
    // Until the station waits for the lock the maker holds.
    bool waiting = false;
    // Up to 3000 looks 10 ms apart, about 30 seconds, for exactly one ungranted advisory lock in
    // this database: the waiter's.
    for (int look = 0; look < 3000 && !waiting; ++look) {
        std::string count;
        if (!watcher->Value("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND "
                            "NOT granted AND database = (SELECT oid FROM pg_database WHERE "
                            "datname = current_database())",
                            {}, count, error)) {
            // A failed query ends the wait with waiting still false, which fails the test after
            // cleanup.
            break;
        }
        waiting = count == "1";
        if (!waiting) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Tables are made only once the waiter is known to be blocked, so whatever it looked up before
    // waiting predates them.
    bool made = waiting;
    for (const SchemaStep& step : RecordSchema(SqlDialect::Postgres)) {
        for (const std::string& statement : step.statements) {
            // && stops running statements after the first failure.
            made = made && maker->Run(statement, {}, error);
        }
    }
    // The version row and COMMIT end the transaction and release the lock, and the waiter then
    // goes on with the tables made.
    made = made &&
           maker->Run("INSERT INTO quarnel_record_schema (version) VALUES (1)", {}, error) &&
           maker->Run("COMMIT", {}, error);
    // Rolling back on failure also releases the lock, so the station thread can finish and join
    // does not hang.
    if (!made) {
        std::string ignored;
        maker->Run("ROLLBACK", {}, ignored);
    }
    // Joined before the asserts: an ASSERT returning early would leave a joinable std::thread,
    // whose destructor calls std::terminate.
    station.join();

    ASSERT_TRUE(waiting) << "the station never waited for the schema lock: " << error;
    ASSERT_TRUE(made) << error;
    EXPECT_TRUE(prepared) << waiterError;
    EXPECT_EQ(version, 1);
}
#endif

const SqlCase kSql[] = {
    {"Sqlite", StoreKind::Sqlite},
#ifdef QUARNEL_TEST_POSTGRES
    {"Postgres", StoreKind::Postgres},
#endif
};
INSTANTIATE_TEST_SUITE_P(Stores, RecordSchemaTest, ::testing::ValuesIn(kSql), test::RowName());

}  // namespace
}  // namespace quarnel::record
