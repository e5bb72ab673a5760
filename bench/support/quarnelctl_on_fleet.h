// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// quarnelctl run in-process on the trackers of a simulated fleet that the benchmark keeps.
// Link quarnel_cli and quarnel_sim.

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/quarnelctl.h"
#include "cli/tracker_side.h"
#include "sim/sim_fleet.h"

namespace quarnel::bench {

// quarnelctl on the trackers of `fleet`; its status. `prepare` may set more of the
// environment (an outbox).
inline int RunOnFleet(sim::SimFleet& fleet, const std::vector<std::string>& args,
                      const std::function<void(cli::CliEnvironment&)>& prepare = {}) {
    std::ostringstream out;
    std::ostringstream err;
    cli::CliEnvironment env{out, err};
    env.openTracker = [&fleet](const cli::GlobalOptions&, std::string&) {
        return cli::MakeSimFleetView(fleet);
    };
    if (prepare) {
        prepare(env);
    }
    return cli::RunQuarnelctl(args, env);
}

// Forgets what went over the wire, so long runs do not grow.
inline void ClearTranscripts(sim::SimFleet& fleet) {
    for (size_t i = 0; i < fleet.Size(); ++i) {
        fleet.Tracker(i).ClearTranscript();
    }
}

}  // namespace quarnel::bench
