// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "kernel/tracker_fleet.h"

#include <gtest/gtest.h>

#include "sim/sim_fleet.h"

namespace quarnel::test {

// Nothing is started here; each slot gets its folder, files and process only in Start.
TrackerFleet::TrackerFleet(std::filesystem::path program, std::filesystem::path folder)
    : m_program(std::move(program)), m_folder(std::move(folder)) {}

std::filesystem::path TrackerFleet::Folder(size_t slot) const {
    return m_folder / ("t" + std::to_string(slot));
}

void TrackerFleet::Start(size_t slot, const sim::SimState& state) {
    // ASSERT in a void function returns at once, so a busy slot is left untouched.
    ASSERT_EQ(m_trackers.count(slot), 0u) << "slot " << slot << " already holds a tracker";
    const std::filesystem::path folder = Folder(slot);
    std::filesystem::create_directories(folder);
    std::string error;
    // The tracker reads state.json and saves to saved.json, so the starting state is never
    // overwritten.
    ASSERT_TRUE(sim::SaveSimState(folder / "state.json", state, error)) << error;
    auto tracker = std::make_unique<UsbTrackerProcess>(m_program, folder);
    UsbTrackerProcess::Options options;
    options.udc = "dummy_udc." + std::to_string(slot);
    options.statePath = folder / "state.json";
    options.saveStatePath = folder / "saved.json";
    // The tracker goes into the map only after it is up; on failure the local pointer's destructor
    // stops it.
    ASSERT_TRUE(tracker->Start(options, error)) << error;
    m_trackers[slot] = std::move(tracker);
}

int TrackerFleet::Stop(size_t slot) {
    // `at` throws for an empty slot. Erasing destroys a tracker that is no longer running, so its
    // destructor does nothing.
    const int status = m_trackers.at(slot)->Stop();
    m_trackers.erase(slot);
    return status;
}

std::vector<sim::SimState> TrackerFleet::StopAll() {
    std::vector<sim::SimState> saved;
    // The map is ordered by slot, but the result is indexed by position: with slots 0 and 2 in
    // use, slot 2's state is saved[1].
    for (const auto& [slot, tracker] : m_trackers) {
        EXPECT_EQ(tracker->Stop(), 0) << tracker->Output();
        EXPECT_FALSE(tracker->GadgetPresent()) << "tracker " << slot << " left its gadget";
        sim::SimState state;
        std::string error;
        EXPECT_TRUE(sim::LoadSimState(Folder(slot) / "saved.json", state, error)) << error;
        saved.push_back(std::move(state));
    }
    m_trackers.clear();
    return saved;
}

}  // namespace quarnel::test
