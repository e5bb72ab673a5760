// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarnel::record {

// One row of the provisioning record: one command on one tracker, made at the station that
// ran it. Every text is UTF-8 (CleanText); none is ever null.
struct RecordRow {
    std::string rowId;       // made at the station (NewRowId), unique across stations: the key
    int64_t timeMs = 0;      // when the tracker's command ended: UTC, milliseconds since 1970
    std::string station;     // the station's name (its host name unless named)
    std::string devicePath;  // where the tracker was attached
    std::string imei;        // empty when the tracker could not be read
    std::string firmwareBefore;
    std::string firmwareAfter;  // empty when not known (after an update, until a restart)
    std::string command;        // set, default, erase, update, log
    std::string profile;        // set: the profile as named; update: the image
    std::string checksum;       // set: the profile's checksum; update: "md5:" and the image's
    int exitStatus = 0;         // quarnelctl's status for this tracker; 0 is success
    std::string result;         // "OK", or "failed (6): the tracker stopped answering: ..."
    int64_t durationMs = 0;

    friend bool operator==(const RecordRow&, const RecordRow&) = default;
};

// The columns, in the order of the record's CSV layout and export, and of the tables.
inline constexpr std::array<std::string_view, 13> kColumns{
    "row_id",  "time_utc", "station",  "device_path", "imei",   "firmware_before", "firmware_after",
    "command", "profile",  "checksum", "exit_status", "result", "duration_ms"};

// The row's fields as texts, in the order of kColumns (time as UtcText).
std::array<std::string, kColumns.size()> RowFields(const RecordRow& row);
// The row from such texts; false, with the column that is wrong, when one cannot be read.
bool RowFromFields(const std::array<std::string, kColumns.size()>& fields, RecordRow& row,
                   std::string& error);

// "2024-06-01T12:00:03.123Z": sorts as the time does, and SQLite's and PostgreSQL's time
// functions read it.
std::string UtcText(int64_t timeMs);
// That text, or an ISO 8601 date or date and time in UTC with what it leaves out taken as
// zero: "2024-06-01", "2024-06-01T12:00", "2024-06-01 12:00:03Z". Nothing for other text.
std::optional<int64_t> ParseUtcText(std::string_view text);

// The text as every store keeps it: valid UTF-8 without NUL (each byte that starts no
// valid sequence, and NUL, becomes U+FFFD; PostgreSQL refuses both), at most 1000 bytes
// (cut between characters), so that no store refuses a row for its text.
std::string CleanText(std::string_view text);

// The row with every text cleaned.
RecordRow CleanRow(RecordRow row);

// The tracker a row is about, for "each tracker's latest row": its IMEI, or, for a tracker
// that could not be read, the row itself.
std::string TrackerKey(const RecordRow& row);

}  // namespace quarnel::record
