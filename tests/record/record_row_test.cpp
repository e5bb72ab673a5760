// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The row's texts, its id, and how --record names a store.
#include "record/record_row.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "record/pg_link.h"
#include "record/record_target.h"
#include "record/row_id.h"
#include "support/row_name.h"

namespace quarnel::record {
namespace {

using test::PrintTo;

// Covers the row's helpers: UtcText and ParseUtcText for times in milliseconds, CleanText for
// replacing invalid UTF-8 and cutting long text, NewRowId for version 7 UUIDs, and ParseTarget for
// turning --record text into a store kind and location, or refusing it. A time of -1 shows that
// times before the epoch round down, not toward zero. The target cases are tables run through
// parameterised tests named by RowName. PostgreSQL cases skip when HasPostgresClient is false, and
// refused cases then expect the no-client reason instead, except Empty.
TEST(RecordTime, WritesUtcWithMillisecondsAndReadsItBack) {
    EXPECT_EQ(UtcText(1717243203123), "2024-06-01T12:00:03.123Z");
    EXPECT_EQ(UtcText(-1), "1969-12-31T23:59:59.999Z");
    EXPECT_EQ(ParseUtcText("2024-06-01T12:00:03.123Z"), 1717243203123);
    EXPECT_EQ(ParseUtcText("1969-12-31T23:59:59.999Z"), -1);
    EXPECT_EQ(ParseUtcText("2024-02-29"), 1709164800000);
    // A space may stand for T, and the seconds may be left out.
    EXPECT_EQ(ParseUtcText("2024-06-01 12:00"), 1717243200000);
    EXPECT_EQ(ParseUtcText("2024-06-01T12:00:03Z"), 1717243203000);
    // All of these are refused: one-digit month and day, a leap day in a common year (while the
    // leap-year one above is read), hour 24, an hour without minutes, two-digit fractions, a
    // trailing letter and plain words.
    for (const char* wrong : {"", "2024-6-1", "2023-02-29", "2024-06-01T24:00", "2024-06-01T12",
                              "2024-06-01T12:00:03.12", "2024-06-01X", "yesterday"}) {
        EXPECT_FALSE(ParseUtcText(wrong)) << wrong;
    }
}

TEST(RecordText, KeepsValidUtf8AndReplacesTheRest) {
    // Valid UTF-8 passes unchanged, four-byte sequences included.
    EXPECT_EQ(CleanText("Zürich \xF0\x9F\x9A\x9A"), "Zürich \xF0\x9F\x9A\x9A");
    // An embedded zero byte is replaced by U+FFFD like an invalid byte.
    EXPECT_EQ(CleanText(std::string("a\0b", 3)),
              "a\xEF\xBF\xBD"
              "b");
    // A lone continuation byte, an overlong slash, a surrogate, a cut sequence.
    EXPECT_EQ(CleanText("\x80/\xC0\xAF/\xED\xA0\x80/\xE2\x82"),
              "\xEF\xBF\xBD/\xEF\xBF\xBD\xEF\xBF\xBD/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD/"
              "\xEF\xBF\xBD\xEF\xBF\xBD");
    // Cut between characters, never inside one.
    const std::string long1 = std::string(999, 'a') + "ü";
    // A cut inside ü's two bytes would leave half a character, so the whole ü is dropped and the
    // 999 a's stay.
    EXPECT_EQ(CleanText(long1), std::string(999, 'a'));
}

TEST(RowIds, AreTimeOrderedUuidsThatNeverRepeat) {
    const std::string id = NewRowId(1717243203123);
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(id.substr(0, 13), "018fd3ab-ce33");                    // the time in milliseconds
    EXPECT_EQ(id[14], '7');                                          // version 7
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);  // RFC 9562's variant

    // Many at once from several threads, most in the same millisecond: each new, and the
    // ids of one thread in order.
    std::vector<std::vector<std::string>> made(4);
    std::vector<std::thread> threads;
    for (auto& ids : made) {
        // Each thread appends only to its own vector, so no lock is needed.
        threads.emplace_back([&ids] {
            // i / 1000 moves the time on once every 1000 ids, so each thread makes 1000 ids within
            // one millisecond, and they must still sort.
            for (int i = 0; i < 5000; ++i) {
                ids.push_back(NewRowId(1717243203123 + i / 1000));
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    std::set<std::string> all;
    for (const auto& ids : made) {
        // is_sorted compares the text, so later ids of one thread must compare greater even within
        // the same millisecond.
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
        all.insert(ids.begin(), ids.end());
    }
    // 4 threads × 5000 ids: a set of 20000 means no two ids were equal, across threads too.
    EXPECT_EQ(all.size(), 20000u);
}

struct TargetCase {
    const char* name;
    const char* text;
    StoreKind kind;
    const char* location;
};

class RecordTargetTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(RecordTargetTest, NamesItsStore) {
    const TargetCase& c = GetParam();
    if (c.kind == StoreKind::Postgres && !HasPostgresClient()) {
        GTEST_SKIP() << "this build has no PostgreSQL client";
    }
    RecordTarget target;
    std::string error;
    ASSERT_TRUE(ParseTarget(c.text, target, error)) << error;
    EXPECT_EQ(target.kind, c.kind);
    EXPECT_EQ(target.location, c.location);
}

const TargetCase kTargets[] = {
    {"SqliteFile", "installs.db", StoreKind::Sqlite, "installs.db"},
    {"FileWithoutExtension", "records/installs", StoreKind::Sqlite, "records/installs"},
    {"SqlitePrefix", "sqlite:installs.csv", StoreKind::Sqlite, "installs.csv"},
    {"CsvFile", "installed.CSV", StoreKind::Csv, "installed.CSV"},
    {"CsvPrefix", "csv:installed.txt", StoreKind::Csv, "installed.txt"},
    {"FileWithEquals", "a=b.db", StoreKind::Sqlite, "a=b.db"},
    {"PostgresUri", "postgresql://db.example/installs?sslmode=verify-full", StoreKind::Postgres,
     "postgresql://db.example/installs?sslmode=verify-full"},
    {"PostgresShortUri", "postgres://station@db/installs", StoreKind::Postgres,
     "postgres://station@db/installs"},
    {"KeywordForm", "host=db.example dbname=installs user=station", StoreKind::Postgres,
     "host=db.example dbname=installs user=station"},
    {"ServiceName", "service=installs", StoreKind::Postgres, "service=installs"},
};
INSTANTIATE_TEST_SUITE_P(Targets, RecordTargetTest, ::testing::ValuesIn(kTargets), test::RowName());

struct RefusedCase {
    const char* name;
    const char* text;
    const char* says;  // a part of the reason
};

class RefusedTargetTest : public ::testing::TestWithParam<RefusedCase> {};

// A password on the command line is seen by every user of the computer (ps) and kept in
// shell histories: refused, with the places libpq reads one from, and never repeated.
TEST_P(RefusedTargetTest, IsRefusedWithTheReason) {
    const RefusedCase& c = GetParam();
    RecordTarget target;
    std::string error;
    EXPECT_FALSE(ParseTarget(c.text, target, error));
    // Without a PostgreSQL client every case but Empty is refused for that reason, so the expected
    // text switches. Empty keeps its own reason either way.
    const std::string says = HasPostgresClient() || std::string_view(c.name) == "Empty"
                                 ? c.says
                                 : "no PostgreSQL client";
    EXPECT_NE(error.find(says), std::string::npos) << error;
    // The error must never echo the password, however it was given.
    EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
}

// Each case checks one part of its reason, so between them the password cases check that the
// password file, the service file and PGPASSFILE are named. Unreadable has an unclosed quote.
const RefusedCase kRefused[] = {
    {"Empty", "", "needs a file"},
    {"PasswordInUri", "postgresql://station:s3cret@db/installs", "password file"},
    {"PasswordInQuery", "postgresql://station@db/installs?password=s3cret", "service file"},
    {"PasswordKeyword", "host=db dbname=installs password=s3cret", "PGPASSFILE"},
    {"KeyPassphrase", "host=db sslkey=station.key sslpassword=s3cret", "password"},
    {"Unreadable", "host=db dbname='installs", "cannot be read"},
};
INSTANTIATE_TEST_SUITE_P(Targets, RefusedTargetTest, ::testing::ValuesIn(kRefused),
                         test::RowName());

}  // namespace
}  // namespace quarnel::record
