// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/program_run.h"
#include "sim/sim_state.h"

namespace quarnel::test {

// Trackers on the test machine's device controllers, each a quarnel-usb-tracker process of
// its own: the one in slot N on dummy_udc.N, started from a state file in folder/tN and
// saving its state there when it stops. A slot can be emptied and filled again, as a hand
// swaps one box for another on the same port.
class TrackerFleet {
public:
    // `program` is quarnel-usb-tracker's path.
    TrackerFleet(std::filesystem::path program, std::filesystem::path folder);

    // Starts a tracker from `state` in `slot` and waits until the host shows its node. A
    // failure to come up is a fatal test failure (use ASSERT_NO_FATAL_FAILURE).
    void Start(size_t slot, const sim::SimState& state);
    // Stops the tracker in `slot` (it saves its state) and empties the slot; its exit status.
    int Stop(size_t slot);
    // Stops every tracker, lowest slot first, and empties the fleet; the state each one
    // saved. A tracker that does not end well, leaves its gadget behind or saves no state is
    // a test failure.
    std::vector<sim::SimState> StopAll();

    UsbTrackerProcess& operator[](size_t slot) const { return *m_trackers.at(slot); }
    size_t Size() const { return m_trackers.size(); }

private:
    std::filesystem::path Folder(size_t slot) const;

    std::filesystem::path m_program;
    std::filesystem::path m_folder;
    std::map<size_t, std::unique_ptr<UsbTrackerProcess>> m_trackers;
};

}  // namespace quarnel::test
