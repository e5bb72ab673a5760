// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// A station that is killed (SIGKILL: no destructor, no flush) at the moment the test
// names, for the outbox's crash cases:
//
//   station_probe after-outbox TARGET OUTBOX ROW_ID   killed once the row is in the outbox
//   station_probe after-send TARGET OUTBOX ROW_ID     killed once the record holds it, before
//                                                     the outbox lets it go
//
// Anything else it says goes to standard error, with status 2.
#include <csignal>
#include <iostream>

#include "record/record_sample.h"
#include "record/record_target.h"
#include "record/station_record.h"

int main(int argc, char** argv) {
    using namespace quarnel::record;
    if (argc != 5) {
        std::cerr << "usage: station_probe after-outbox|after-send TARGET OUTBOX ROW_ID\n";
        return 2;
    }
    const std::string mode = argv[1];
    RecordTarget target;
    std::string error;
    if (!ParseTarget(argv[2], target, error)) {
        std::cerr << error << "\n";
        return 2;
    }
    StationOptions options;
    options.outbox = argv[3];
    options.background = false;
    options.afterSend = [](const std::vector<std::string>&) { std::raise(SIGKILL); };
    std::unique_ptr<StationRecord> station = StationRecord::Open(target, options, error);
    if (!station ||
        !station->Keep(quarnel::test::SampleRow(argv[4], 1717243200000, "356938035643809"),
                       error)) {
        std::cerr << error << "\n";
        return 2;
    }
    if (mode == "after-outbox") {
        std::raise(SIGKILL);
    }
    station->Send(error);
    std::cerr << "the record did not take the row: " << error << "\n";
    return 2;
}
