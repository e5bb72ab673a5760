// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/record_store.h"

// The questions the office asks the record, the same for every store.
namespace quarnel::record {

// Which trackers `record list` shows: each tracker's latest row, and of those only ...
struct ListFilter {
    bool failedOnly = false;             // ... the ones that failed
    std::optional<int64_t> sinceMs;      // ... the ones made at or after this time
    std::optional<std::string> station;  // ... the ones made at this station
};

// Each tracker's latest row that `filter` lets through, by IMEI (the rows of trackers that
// could not be read last, newest first).
bool ListTrackers(RecordStore& store, const ListFilter& filter, std::vector<RecordRow>& rows,
                  std::string& error);

// The trackers whose latest successful configuration (set, or default, which leaves no
// profile) was not the profile `profile` with `checksum`: another profile's file name
// (whatever folder each station kept it in), or the same name with another checksum.
// Their rows, by IMEI. A tracker never configured successfully is not among them (it is
// among those `record list --failed` shows).
bool DriftedTrackers(RecordStore& store, std::string_view profile, std::string_view checksum,
                     std::vector<RecordRow>& rows, std::string& error);

// The file name at the end of a path written on Linux or Windows.
std::string_view FileNameOf(std::string_view path);

}  // namespace quarnel::record
