// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The record's one interface, the same cases on each store: a CSV file, an SQLite file and
// a PostgreSQL database on a server of the test's own.
#include <gtest/gtest.h>

#include <algorithm>

#include "record/record_open.h"
#include "record/record_queries.h"
#include "record/record_targets.h"
#include "support/row_name.h"

namespace quarnel::record {
namespace {

using test::PrintTo;
using test::SampleRow;

// One case of the suite: `name` goes to test::RowName with the case, and `kind` picks which store
// m_targets makes for every test of that case.
struct StoreCase {
    const char* name;
    StoreKind kind;
};

constexpr int64_t kJune1 = 1717243200000;  // 2024-06-01T12:00:00.000Z
// One minute in the same milliseconds as kJune1; tests space rows by whole minutes so their order
// in time is plain.
constexpr int64_t kMinute = 60000;

class RecordStoreTest : public ::testing::TestWithParam<StoreCase> {
protected:
    // Each test gets its own fresh, empty target, so no case sees another's rows; for PostgreSQL,
    // Make fails the test when no server can run.
    void SetUp() override { m_target = m_targets.Make(GetParam().kind); }

    // Each call opens a new handle on the same target; a null store is reported with its error but
    // still returned, so callers ASSERT on it before use.
    std::unique_ptr<RecordStore> Open(OpenFor use = OpenFor::Appending) {
        std::string error;
        std::unique_ptr<RecordStore> store = OpenStore(m_target, use, error);
        EXPECT_TRUE(store) << error;
        return store;
    }

    // A failed ASSERT here returns from this helper only, not from the calling test; `added` must
    // come back true, so every row sent through this helper has to be new to the store.
    void Append(RecordStore& store, const RecordRow& row) {
        bool added = false;
        std::string error;
        ASSERT_TRUE(store.Append(row, added, error)) << error;
        EXPECT_TRUE(added) << row.rowId;
    }

    static std::vector<std::string> Ids(const std::vector<RecordRow>& rows) {
        std::vector<std::string> ids;
        for (const RecordRow& row : rows) {
            ids.push_back(row.rowId);
        }
        return ids;
    }

    // Keeps rows in the order Each hands them, which is the order ExportsEveryRowOldestFirst
    // checks; the callback returns true for every row.
    std::vector<RecordRow> All(RecordStore& store) {
        std::vector<RecordRow> rows;
        std::string error;
        EXPECT_TRUE(store.Each(
            [&rows](const RecordRow& row) {
                rows.push_back(row);
                return true;
            },
            error))
            << error;
        return rows;
    }

    test::RecordTargets m_targets;
    RecordTarget m_target;
};

// The row is written through one handle, that handle is destroyed, and the row is read through a
// second handle opened for reading: every column must match, and Count must agree with what Each
// returned.
TEST_P(RecordStoreTest, KeepsEveryColumnOfARowAsItWasMade) {
    RecordRow row = SampleRow("0190b6d2-53a1-7c3e-9a41-5f0c2e8d7b16", kJune1 + 123,
                              "356938035643809", "update", 6);
    row.firmwareAfter = "";
    row.profile = "G12_V1.40301.bin";
    row.checksum = "md5:9e107d9d372bb6826bd81d3542a419d6";
    // Larger than 2^32 (4294967296), so only a 64-bit column returns it unchanged.
    row.durationMs = 123456789012;
    {
        auto store = Open();
        ASSERT_TRUE(store);
        Append(*store, row);
    }
    // Opened only after the block above has destroyed the appending store.
    auto reopened = Open(OpenFor::Reading);
    ASSERT_TRUE(reopened);
    const std::vector<RecordRow> rows = All(*reopened);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], row);
    int64_t count = 0;
    std::string error;
    ASSERT_TRUE(reopened->Count(count, error)) << error;
    EXPECT_EQ(count, 1);
}

TEST_P(RecordStoreTest, KeepsARowIdOnceHoweverOftenItIsSent) {
    const RecordRow row = SampleRow("id-1", kJune1, "356938035643809");
    auto first = Open();
    auto second = Open();  // another station, or the same one after a restart
    ASSERT_TRUE(first && second);
    Append(*first, row);
    std::string error;
    // Starts as true so the test sees Append set it to false rather than leave it untouched.
    bool added = true;
    ASSERT_TRUE(second->Append(row, added, error)) << error;
    EXPECT_FALSE(added);
    ASSERT_TRUE(first->Append(row, added, error)) << error;
    EXPECT_FALSE(added);
    // Three appends of one id through two handles leave exactly one row.
    EXPECT_EQ(Ids(All(*first)), std::vector<std::string>{"id-1"});
}

// Rows of another tracker ("c") stay out of this tracker's history, and rows of every command are
// included. Trace: a +0, d +1 min, b +2 min, e1 and e2 +3 min gives e2, e1, b, d, a, with the tie
// at +3 min settled by the higher id.
TEST_P(RecordStoreTest, ShowsATrackersHistoryNewestFirst) {
    auto store = Open();
    ASSERT_TRUE(store);
    Append(*store, SampleRow("a", kJune1, "356938035643809"));
    Append(*store, SampleRow("b", kJune1 + 2 * kMinute, "356938035643809", "log"));
    Append(*store, SampleRow("c", kJune1 + kMinute, "356938035643817"));
    Append(*store, SampleRow("d", kJune1 + kMinute, "356938035643809", "set", 6));
    // Two rows in one millisecond: the later id is the newer.
    Append(*store, SampleRow("e1", kJune1 + 3 * kMinute, "356938035643809"));
    Append(*store, SampleRow("e2", kJune1 + 3 * kMinute, "356938035643809", "erase"));
    std::vector<RecordRow> rows;
    std::string error;
    ASSERT_TRUE(store->History("356938035643809", rows, error)) << error;
    EXPECT_EQ(Ids(rows), (std::vector<std::string>{"e2", "e1", "b", "d", "a"}));
    // `rows` still holds the previous answer here, so an empty result also shows that History
    // replaces the vector's contents rather than adding to them.
    ASSERT_TRUE(store->History("356938035643825", rows, error)) << error;
    EXPECT_TRUE(rows.empty());
}

// Only the latest row of each tracker counts: n1 is failed but n2 replaced it, so the "failed"
// filter skips that tracker. Rows with an empty imei are listed one by one, not merged. The
// expected lists put identified trackers in imei order and the unidentified rows after them,
// newest first.
TEST_P(RecordStoreTest, ListsEachTrackersLatestRowWithItsFilters) {
    auto store = Open();
    ASSERT_TRUE(store);
    RecordRow south = SampleRow("s1", kJune1 + 5 * kMinute, "356938035643817");
    south.station = "depot-south";
    Append(*store, SampleRow("n1", kJune1, "356938035643809", "set", 6));
    Append(*store, SampleRow("n2", kJune1 + kMinute, "356938035643809"));  // written again
    Append(*store, SampleRow("n3", kJune1 + 2 * kMinute, "356938035643825", "set", 8));
    Append(*store, south);
    Append(*store, SampleRow("u1", kJune1 + 3 * kMinute, "", "set", 6));  // never identified
    Append(*store, SampleRow("u2", kJune1 + 4 * kMinute, "", "set", 9));

    struct Question {
        const char* what;
        ListFilter filter;
        std::vector<std::string> rows;
    };
    // The braces fill, in order, the failed flag, the since time and the station; {} leaves a
    // field at its default. "since" keeps n3, which sits exactly at the bound, so the bound is
    // inclusive.
    const Question questions[] = {
        {"everything", {}, {"n2", "s1", "n3", "u2", "u1"}},
        {"failed", {true, {}, {}}, {"n3", "u2", "u1"}},
        {"since", {false, kJune1 + 2 * kMinute, {}}, {"s1", "n3", "u2", "u1"}},
        {"station", {false, {}, "depot-south"}, {"s1"}},
        {"failed at a station", {true, {}, "depot-south"}, {}},
    };
    for (const Question& q : questions) {
        std::vector<RecordRow> rows;
        std::string error;
        ASSERT_TRUE(ListTrackers(*store, q.filter, rows, error)) << error;
        EXPECT_EQ(Ids(rows), q.rows) << q.what;
    }
}

// Only a tracker's latest successful write counts: 833's "after" matches, and the failed "set" and
// "log" rows after it change nothing. A tracker with only a failed write ("never") is not listed.
// "default" is listed because its profile and checksum are empty.
TEST_P(RecordStoreTest, FindsTheTrackersThatHoldAnotherProfile) {
    auto store = Open();
    ASSERT_TRUE(store);
    RecordRow same = SampleRow("same", kJune1, "356938035643809");
    same.profile = "C:\\profiles\\fleet.ini";  // another station's folder: the same profile
    RecordRow oldChecksum = SampleRow("old", kJune1, "356938035643817");
    oldChecksum.checksum = "crc32:00000000";
    RecordRow otherProfile = SampleRow("other", kJune1, "356938035643825");
    otherProfile.profile = "/srv/profiles/taxi.ini";
    RecordRow before = SampleRow("before", kJune1, "356938035643833");
    before.checksum = "crc32:00000000";
    RecordRow defaulted = SampleRow("default", kJune1, "356938035643841", "default");
    defaulted.profile = "";
    defaulted.checksum = "";
    Append(*store, same);
    Append(*store, oldChecksum);
    Append(*store, otherProfile);
    Append(*store, before);
    // Written right later, then a failed write and a log download: still the right one.
    Append(*store, SampleRow("after", kJune1 + kMinute, "356938035643833"));
    Append(*store, SampleRow("failed", kJune1 + 2 * kMinute, "356938035643833", "set", 6));
    Append(*store, SampleRow("log", kJune1 + 3 * kMinute, "356938035643833", "log"));
    Append(*store, defaulted);
    Append(*store, SampleRow("never", kJune1, "356938035643858", "set", 6));

    std::vector<RecordRow> rows;
    std::string error;
    // Rows built with SampleRow's own profile and checksum ("same", "after") are not listed, so
    // those defaults match the profile and checksum asked for here.
    ASSERT_TRUE(DriftedTrackers(*store, "profiles/fleet.ini", "crc32:1c9f13b6", rows, error))
        << error;
    EXPECT_EQ(Ids(rows), (std::vector<std::string>{"old", "other", "default"}));
}

// Rows go in out of time order; the result is ordered by time, and "late" comes before "lateb" at
// the same time because its id is lower.
TEST_P(RecordStoreTest, ExportsEveryRowOldestFirst) {
    auto store = Open();
    ASSERT_TRUE(store);
    Append(*store, SampleRow("late", kJune1 + kMinute, "356938035643809"));
    Append(*store, SampleRow("early", kJune1, "356938035643817"));
    Append(*store, SampleRow("lateb", kJune1 + kMinute, "356938035643825"));
    EXPECT_EQ(Ids(All(*store)), (std::vector<std::string>{"early", "late", "lateb"}));
}

// Every text column holds text that would break a statement built from text, a CSV line
// or a terminal: it is data in every store, and comes back as it went in (invalid UTF-8
// and NUL, which PostgreSQL refuses, as U+FFFD; a text too long for an index, cut).
TEST_P(RecordStoreTest, KeepsHostileTextInEveryColumnAsData) {
    const std::pair<std::string, std::string> texts[] = {
        {"'); DROP TABLE quarnel_record; --", "'); DROP TABLE quarnel_record; --"},
        {"a\"b\"\",,c", "a\"b\"\",,c"},
        {"line\r\nbreak\nand\rreturn", "line\r\nbreak\nand\rreturn"},
        {"$1 ?2 :name @x %s %n \\N \\\\", "$1 ?2 :name @x %s %n \\N \\\\"},
        {"\x1b[31mred\x1b[0m\ttab", "\x1b[31mred\x1b[0m\ttab"},
        {"Zürich 東京 \xF0\x9F\x9A\x9A", "Zürich 東京 \xF0\x9F\x9A\x9A"},
        {std::string("nul\0inside", 10), "nul\xEF\xBF\xBDinside"},
        {"bad \xC3\x28 utf8 \xFF", "bad \xEF\xBF\xBD( utf8 \xEF\xBF\xBD"},
        {std::string(20000, 'x'), std::string(1000, 'x')},
        {"", ""},
    };
    auto store = Open();
    ASSERT_TRUE(store);
    std::vector<RecordRow> expected;
    int n = 0;
    // The imei is set to the text too (SampleRow's third argument), and each row is one
    // millisecond later than the one before, so All returns them in table order and index i can be
    // compared.
    for (const auto& [text, kept] : texts) {
        RecordRow row = SampleRow("hostile-" + std::to_string(n), kJune1 + n, text);
        row.station = row.devicePath = row.firmwareBefore = row.firmwareAfter = text;
        row.command = row.profile = row.checksum = row.result = text;
        Append(*store, row);
        // A copy of the row with only its text columns replaced, so the columns that are not text
        // must come back unchanged.
        RecordRow back = row;
        back.imei = back.station = back.devicePath = back.firmwareBefore = back.firmwareAfter =
            kept;
        back.command = back.profile = back.checksum = back.result = kept;
        expected.push_back(back);
        ++n;
    }
    auto reopened = Open(OpenFor::Reading);
    ASSERT_TRUE(reopened);
    const std::vector<RecordRow> rows = All(*reopened);
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i], expected[i]) << "text " << i;
    }
    std::vector<RecordRow> history;
    std::string error;
    // Only hostile-0 has this text as its imei, so a match on exactly that row shows the text was
    // compared as a value.
    ASSERT_TRUE(reopened->History("'); DROP TABLE quarnel_record; --", history, error)) << error;
    EXPECT_EQ(Ids(history), std::vector<std::string>{"hostile-0"});
}

TEST_P(RecordStoreTest, RefusesToReadARecordThatIsNotThere) {
    std::string error;
    EXPECT_FALSE(OpenStore(m_target, OpenFor::Reading, error));
    // The error must name the location it could not find.
    EXPECT_NE(error.find(m_target.location), std::string::npos) << error;
    // Nothing was made by the look.
    auto store = Open();
    ASSERT_TRUE(store);
    // Starts at -1 so a Count that succeeds without setting it fails the check.
    int64_t count = -1;
    ASSERT_TRUE(store->Count(count, error)) << error;
    EXPECT_EQ(count, 0);
}

// The PostgreSQL case exists only in builds that define QUARNEL_TEST_POSTGRES.
const StoreCase kStores[] = {
    {"Csv", StoreKind::Csv},
    {"Sqlite", StoreKind::Sqlite},
#ifdef QUARNEL_TEST_POSTGRES
    {"Postgres", StoreKind::Postgres},
#endif
};
INSTANTIATE_TEST_SUITE_P(Stores, RecordStoreTest, ::testing::ValuesIn(kStores), test::RowName());

}  // namespace
}  // namespace quarnel::record
