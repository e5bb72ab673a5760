// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/campaign_plan.h"
#include "sim/sim_state.h"

namespace quarnel::test {

// How a trial ended, and what was wrong with that.
struct TrialEnd {
    std::string outcome;                // "status 6", "OK, failed (6)", ...
    std::chrono::milliseconds took{0};  // from the start of the command to its end
    std::vector<std::string> problems;  // empty: the trial passed
};

// Runs the trials of the fault campaign in the test machine: quarnelctl, unmodified,
// against quarnel-usb-tracker on dummy_hcd's controllers, with the fault of each trial.
// A trial passes when:
// - the command ends within its time-outs, with the status and messages the command's
//   rules give for that fault: those of the same command, with the same fault at the same
//   report, on the in-process simulated tracker (or at the report before, when the fault
//   raced the last answer on the bus);
// - every file is whole: a log as the in-process run writes it, a profile the old one or a
//   whole new one, the tracker's saved state one that loads;
// - no tracker is reported written (or reset, erased, updated) unless it is: what the
//   tracker took, replayed on the model, holds what was written;
// - nothing is left running, in configfs or in /dev for the next trial.
class Campaign {
public:
    explicit Campaign(std::filesystem::path root);

    // Makes the inputs (profile, firmware image) and counts each command's reports on the
    // in-process tracker. False, with the reason, when that fails.
    bool Prepare(std::string& error);
    const ReportCounts& Counts() const { return m_counts; }

    // Runs one trial; its folder is removed when it passed and kept when it failed.
    TrialEnd Run(const Trial& trial);

private:
    struct Context;
    void RunOneTracker(Context& c);
    void RunSetAll(Context& c);
    void RunStation(Context& c);

    std::filesystem::path m_root;
    ReportCounts m_counts;
    std::string m_profile;                  // the profile every set writes
    std::vector<sim::SimState> m_afterSet;  // each tracker as `set` leaves it, by index
    sim::SimState m_afterDefault;
};

}  // namespace quarnel::test
