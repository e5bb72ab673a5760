// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// Any bytes as the simulated tracker's state file, which users write by hand and pass to
// the demo, quarnelctl and quarnel-usb-tracker: loading never fails but with a reason, what
// it accepts is saved as a text that loads back to the same text, and each tracker it
// describes answers a command of every kind.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "device/hid_backend.h"
#include "sim/sim_fleet.h"
#include "sim/sim_tracker.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// One command report: op, len, group, index, and an entry number for the phone lists.
void Send(quarnel::sim::SimTracker& tracker, uint8_t seq, uint8_t op, uint8_t len, uint8_t group,
          uint8_t index, uint8_t entry = 0) {
    uint8_t report[quarnel::kReportSize] = {0, seq, 62, op, len, group, 0, index};
    report[11] = entry;
    const quarnel::sim::SimTracker::Outcome outcome =
        tracker.Take(report, sizeof report, uint64_t{seq} * 1000);
    for (const auto& emission : outcome.reports) {
        Check(emission.report.size() <= quarnel::kReportSize);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quarnel::sim;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FleetSetup fleet;
    std::string error;
    if (!ParseSimFleet(text, fleet, error)) {
        Check(!error.empty() && fleet.trackers.empty());
        return 0;
    }
    Check(!fleet.trackers.empty() && fleet.trackers.size() <= kMaxFleetTrackers);

    const std::string saved = SimFleetText(fleet);
    FleetSetup again;
    Check(ParseSimFleet(saved, again, error));
    Check(SimFleetText(again) == saved);

    for (const FleetTracker& t : fleet.trackers) {
        SimTracker tracker(t.state);
        uint8_t seq = 19;
        Send(tracker, seq++, 1, 8, 0, 0);      // the IMEI
        Send(tracker, seq++, 1, 12, 2, 2, 9);  // the last SCU phone entry
        Send(tracker, seq++, 2, 12, 3, 0x30);  // the log count
        Send(tracker, seq++, 1, 3, 3, 0x30);   // a log record
        Send(tracker, seq++, 2, 8, 0, 14);     // the factory default
        Send(tracker, seq++, 2, 3, 4, 0);      // the erase
        Send(tracker, seq++, 2, 3, 7, 0);      // a firmware end without a start
    }
    return 0;
}
