// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

#include "record/record_row.h"

namespace quarnel::test {

// A row of the demonstration: set of fleet.ini on a tracker, all fields filled.
inline record::RecordRow SampleRow(std::string rowId, int64_t timeMs, std::string imei,
                                   std::string command = "set", int status = 0) {
    record::RecordRow row;
    row.rowId = std::move(rowId);
    row.timeMs = timeMs;
    row.station = "depot-north";
    row.devicePath = "/dev/hidraw3";
    row.imei = std::move(imei);
    row.firmwareBefore = "TRV-G12 V1.40207";
    row.firmwareAfter = "TRV-G12 V1.40207";
    row.command = std::move(command);
    row.profile = "fleet.ini";
    row.checksum = "crc32:1c9f13b6";
    row.exitStatus = status;
    row.result = status == 0 ? "OK"
                             : "failed (" + std::to_string(status) +
                                   "): the tracker stopped "
                                   "answering";
    row.durationMs = 412;
    return row;
}

}  // namespace quarnel::test
