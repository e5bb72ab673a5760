// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The CSV file's two layouts: the record's own, and the report that set --report has
// always written, which goes on being written and read as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "record/csv_store.h"
#include "record/record_queries.h"
#include "record/record_sample.h"
#include "support/temp_folder.h"

namespace quarnel::record {
namespace {

// Exercises CsvStore on a file in a temporary folder. It covers writing in the Report layout,
// opening a report as a record and querying it, trimming a partial last row before appending, and
// refusing a CSV whose header is unknown. The CsvLayoutTest fixture gives each test its own file.
// Bytes reads it back whole and Write replaces it, both in binary so CRLF line ends are checked
// exactly. kJune1 is a time in milliseconds that the expected texts print as 12:00:00.
constexpr int64_t kJune1 = 1717243200000;

class CsvLayoutTest : public ::testing::Test {
protected:
    std::string Bytes() {
        std::ifstream in(m_file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void Write(const std::string& bytes) { std::ofstream(m_file, std::ios::binary) << bytes; }

    test::TempFolder m_folder;
    // Initialised after m_folder because members are built in declaration order; if the two were
    // swapped, the path would be read from a folder not yet made.
    std::filesystem::path m_file = m_folder.Path() / "installed.csv";
};

TEST_F(CsvLayoutTest, WritesTheReportAsItAlwaysWas) {
    std::string error;
    auto store = CsvStore::Open(m_file, true, CsvLayout::Report, error);
    ASSERT_TRUE(store) << error;
    RecordRow row = test::SampleRow("r1", kJune1 + 3456, "356938035643809");
    // The comma and quotes in the profile name force CSV quoting, with each quote doubled in the
    // expected row.
    row.profile = "fleet, \"north\".ini";
    bool added = false;
    ASSERT_TRUE(store->Append(row, added, error)) << error;
    // Status 6 gives SampleRow's failure text. The report keeps whole seconds only, so kJune1 +
    // 41000 prints as 12:00:41 and kJune1 + 3456 as 12:00:03.
    RecordRow failed = test::SampleRow("r2", kJune1 + 41000, "356938035643817", "set", 6);
    ASSERT_TRUE(store->Append(failed, added, error)) << error;
    EXPECT_EQ(Bytes(),
              "time_utc,imei,firmware_version,profile,profile_checksum,result\r\n"
              "2024-06-01T12:00:03Z,356938035643809,TRV-G12 V1.40207,\"fleet, \"\"north\"\".ini\","
              "crc32:1c9f13b6,OK\r\n"
              "2024-06-01T12:00:41Z,356938035643817,TRV-G12 V1.40207,fleet.ini,crc32:1c9f13b6,"
              "failed (6): the tracker stopped answering\r\n");
}

// A report of earlier runs answers the office's questions too.
TEST_F(CsvLayoutTest, ReadsAReportAsRowsOfSet) {
    Write(
        "time_utc,imei,firmware_version,profile,profile_checksum,result\r\n"
        "2024-06-01T12:00:03Z,356938035643809,TRV-G12 V1.40207,fleet.ini,crc32:1c9f13b6,"
        "failed (6): the tracker stopped answering\r\n"
        "2024-06-01T12:05:00Z,356938035643809,TRV-G12 V1.40207,fleet.ini,crc32:1c9f13b6,OK\r\n"
        "2024-06-01T12:06:00Z,356938035643817,TRV-G12 V1.40207,fleet.ini,crc32:1c9f13b6,"
        "failed (8): the tracker reads back 1 value other than written\r\n");
    std::string error;
    // Asked for Full, but the file's header decides, and Layout reports Report.
    auto store = CsvStore::Open(m_file, false, CsvLayout::Full, error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->Layout(), CsvLayout::Report);
    ListFilter failed;
    failed.failedOnly = true;
    std::vector<RecordRow> rows;
    // 356938035643809 failed and then succeeded, and it is not listed, so failedOnly judges each
    // tracker by its latest row and leaves only 356938035643817.
    ASSERT_TRUE(ListTrackers(*store, failed, rows, error)) << error;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].imei, "356938035643817");
    // A report has no command or exit status column. Both come from the result text: "failed (8)"
    // gives status 8, and the command is set.
    EXPECT_EQ(rows[0].command, "set");
    EXPECT_EQ(rows[0].exitStatus, 8);
    // Report seconds become milliseconds: 12:06:00 is kJune1 plus 6 × 60000.
    EXPECT_EQ(rows[0].timeMs, kJune1 + 6 * 60000);
    // History replaces the rows vector's contents with that tracker's rows, newest first: the
    // 12:05 OK comes before the 12:00:03 failure.
    ASSERT_TRUE(store->History("356938035643809", rows, error)) << error;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].result, "OK");
    EXPECT_EQ(rows[1].exitStatus, 6);
}

// A run killed while it wrote a row leaves a piece of it, perhaps inside a quoted field
// with a line end of its own: the next run removes the piece and appends whole rows.
TEST_F(CsvLayoutTest, RemovesARowCutShortBeforeAppending) {
    const std::string header(CsvHeader(CsvLayout::Full));
    const std::string whole =
        "a,2024-06-01T12:00:00.000Z,s,/dev/hidraw3,356938035643809,f,f,set,p,c,0,OK,5\r\n";
    // The piece stops inside an open quoted field that holds its own CRLF, so the cut cannot be
    // found just by looking for the last line end.
    const std::string piece =
        "b,2024-06-01T12:00:01.000Z,s,/dev/hidraw4,3569,f,f,set,p,c,6,\"failed\r\nha";
    Write(header + whole + piece);
    std::string error;
    std::string cutOff;
    // cutOff receives the removed bytes, and the file is shortened to the header plus the whole
    // row before anything is appended.
    auto store = CsvStore::Open(m_file, true, CsvLayout::Full, error, &cutOff);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(cutOff, piece);
    EXPECT_EQ(Bytes(), header + whole);
    bool added = false;
    ASSERT_TRUE(store->Append(test::SampleRow("c", kJune1, "356938035643817"), added, error));
    int64_t count = 0;
    ASSERT_TRUE(store->Count(count, error)) << error;
    // The old whole row plus the new one; the piece does not count.
    EXPECT_EQ(count, 2);
}

TEST_F(CsvLayoutTest, RefusesAFileThatIsNoRecord) {
    Write("name,phone\r\nAda,123\r\n");
    std::string error;
    // An unknown header makes Open fail even when opening to append, and the file's bytes stay as
    // they were.
    EXPECT_FALSE(CsvStore::Open(m_file, true, CsvLayout::Full, error));
    EXPECT_NE(error.find("not a record"), std::string::npos) << error;
    EXPECT_EQ(Bytes(), "name,phone\r\nAda,123\r\n");
}

}  // namespace
}  // namespace quarnel::record
