// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "record/record_row.h"

namespace quarnel::record {

class SqliteLink;

// A station's outbox: the rows made here that a record on a server has not confirmed yet,
// each with the record it is for, in a small SQLite file of the station's own (owner-only:
// it names where trackers were installed). A row is on the disk before Add returns, so
// neither a server that is away nor a station that is killed loses it; it leaves only once
// the record holds it. One object is used by one thread at a time.
class Outbox {
public:
    // Opens the outbox `file`, creating it (and its folder, owner-only) when missing.
    static std::unique_ptr<Outbox> Open(const std::filesystem::path& file, std::string& error);
    ~Outbox();

    bool Add(const std::string& target, const RecordRow& row, std::string& error);
    // Up to `limit` rows waiting for `target`, oldest first.
    bool Waiting(const std::string& target, size_t limit, std::vector<RecordRow>& rows,
                 std::string& error);
    // Removes rows that their record now holds.
    bool Remove(const std::vector<std::string>& rowIds, std::string& error);
    bool Count(const std::string& target, int64_t& rows, std::string& error);
    // Every record that rows wait for, with how many.
    bool Targets(std::vector<std::pair<std::string, int64_t>>& waiting, std::string& error);

    const std::filesystem::path& File() const { return m_file; }

private:
    Outbox(std::unique_ptr<SqliteLink> link, std::filesystem::path file);

    std::unique_ptr<SqliteLink> m_link;
    std::filesystem::path m_file;
};

}  // namespace quarnel::record
