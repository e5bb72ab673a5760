// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "record/record_store.h"

namespace quarnel::record {

// How a CSV record lays out its rows; its first line says which.
enum class CsvLayout {
    // Every column of the record (kColumns), as record export writes them.
    Full,
    // The provisioning report of set --report, as it has always been written:
    //   time_utc,imei,firmware_version,profile,profile_checksum,result
    // Read back as rows of set (its status from the result); appended rows keep the
    // layout, so scripts that read such a file go on working.
    Report,
};

// The header line of a layout, with its CR LF.
std::string_view CsvHeader(CsvLayout layout);

// The record in a CSV file: rows appended one write each and synced, so the rows written
// before a crash are kept. Queries read the whole file. A row id is kept once: a row whose
// id the file holds already is not appended again, and if two processes appended the same
// one, the first counts.
class CsvStore : public RecordStore {
public:
    // Opens `file` for reading, or with `write` for appending too: a missing or empty file
    // then gets the header of `layout` (a Full one is created owner-only, as it names where
    // trackers were installed; a Report one as the report always was). A file's own header
    // decides its layout; a file with another first line is refused. A row cut short at the
    // end (a run stopped while it wrote) is removed when writing (`cutOff` receives it)
    // and left unread otherwise.
    static std::unique_ptr<CsvStore> Open(const std::filesystem::path& file, bool write,
                                          CsvLayout layout, std::string& error,
                                          std::string* cutOff = nullptr);

    bool Append(const RecordRow& row, bool& added, std::string& error) override;
    bool History(const std::string& imei, std::vector<RecordRow>& rows,
                 std::string& error) override;
    bool Latest(LatestOf which, std::vector<RecordRow>& rows, std::string& error) override;
    bool Each(const std::function<bool(const RecordRow&)>& take, std::string& error) override;
    bool Count(int64_t& rows, std::string& error) override;
    int SchemaVersion() const override { return 0; }

    CsvLayout Layout() const { return m_layout; }

    // The line a row takes in the report layout: what set --report has always written.
    static std::string ReportLine(const RecordRow& row);

private:
    CsvStore(std::filesystem::path file, CsvLayout layout)
        : m_file(std::move(file)), m_layout(layout) {}
    // Every row in the file, in the order written, each row id once.
    bool ReadAll(std::vector<RecordRow>& rows, std::string& error);

    std::filesystem::path m_file;
    CsvLayout m_layout;
    std::set<std::string> m_ids;  // the row ids in the file
    uint64_t m_readSize = 0;      // the file's size when they were read
};

}  // namespace quarnel::record
