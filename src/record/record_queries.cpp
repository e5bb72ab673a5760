// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record/record_queries.h"

#include <algorithm>

namespace quarnel::record {

namespace {

// Rows with an IMEI come first, in ascending IMEI order with each IMEI's rows by NewerFirst. Rows
// without an IMEI come last, also by NewerFirst. For example, IMEIs "B", "" and "A" sort as A, B,
// then the empty one.
void ByTracker(std::vector<RecordRow>& rows) {
    std::sort(rows.begin(), rows.end(), [](const RecordRow& a, const RecordRow& b) {
        if (a.imei.empty() != b.imei.empty()) {
            return b.imei.empty();
        }
        return a.imei != b.imei ? a.imei < b.imei : NewerFirst(a, b);
    });
}

}  // namespace

std::string_view FileNameOf(std::string_view path) {
    // With no separator the whole path comes back; a path ending in a separator gives an empty
    // name.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool ListTrackers(RecordStore& store, const ListFilter& filter, std::vector<RecordRow>& rows,
                  std::string& error) {
    if (!store.Latest(LatestOf::AnyCommand, rows, error)) {
        return false;
    }
    // Filtering comes after Latest, so each tracker is judged by its latest row only. failedOnly
    // drops rows whose exit status is 0.
    std::erase_if(rows, [&](const RecordRow& row) {
        return (filter.failedOnly && row.exitStatus == 0) ||
               (filter.sinceMs && row.timeMs < *filter.sinceMs) ||
               (filter.station && row.station != *filter.station);
    });
    ByTracker(rows);
    return true;
}

bool DriftedTrackers(RecordStore& store, std::string_view profile, std::string_view checksum,
                     std::vector<RecordRow>& rows, std::string& error) {
    if (!store.Latest(LatestOf::SuccessfulConfiguration, rows, error)) {
        return false;
    }
    // Only file names are compared, so "C:\p\fleet.cfg" and "/home/x/fleet.cfg" both count as
    // "fleet.cfg".
    const std::string_view name = FileNameOf(profile);
    std::erase_if(rows, [&](const RecordRow& row) {
        // A row stays when the latest success was not `set`, or used another name or another
        // checksum.
        return row.command == "set" && FileNameOf(row.profile) == name && row.checksum == checksum;
    });
    ByTracker(rows);
    return true;
}

}  // namespace quarnel::record
