// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "record/record_row.h"

namespace quarnel::record {

// Which rows "each tracker's latest row" looks at.
enum class LatestOf {
    AnyCommand,               // everything done to the tracker
    SuccessfulConfiguration,  // set and default that ended with status 0
};

// The provisioning record, whatever keeps it: a CSV file, an SQLite file or a PostgreSQL
// database (OpenStore). Every call gives its answer or false with the reason in `error`,
// and nothing half done: a row is in the record whole or not at all. A row id is in the
// record once: appending a row whose id is there already changes nothing and succeeds.
// One object is used by one thread at a time; several objects (in several processes) may
// share one record.
class RecordStore {
public:
    virtual ~RecordStore() = default;

    // Adds the row, made durable before this returns. `added` says whether it was new.
    virtual bool Append(const RecordRow& row, bool& added, std::string& error) = 0;

    // The rows of the tracker with this IMEI, newest first.
    virtual bool History(const std::string& imei, std::vector<RecordRow>& rows,
                         std::string& error) = 0;

    // Each tracker's newest row (TrackerKey) among those `which` selects, in no set order.
    virtual bool Latest(LatestOf which, std::vector<RecordRow>& rows, std::string& error) = 0;

    // Every row, oldest first, handed to `take` one at a time; `take` returns false to
    // stop (then this returns false, `error` left empty).
    virtual bool Each(const std::function<bool(const RecordRow&)>& take, std::string& error) = 0;

    // The number of rows.
    virtual bool Count(int64_t& rows, std::string& error) = 0;

    // The schema version the record has (0 for a CSV file, which has none).
    virtual int SchemaVersion() const = 0;
};

// Newest first: by time, and within one millisecond by row id (ids of one station are in
// the order they were made).
bool NewerFirst(const RecordRow& a, const RecordRow& b);

}  // namespace quarnel::record
