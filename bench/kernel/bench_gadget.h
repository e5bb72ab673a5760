// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "kernel/gadget_host.h"
#include "sim/sim_state.h"
#include "sim/sim_tracker.h"

namespace quarnel::bench {

// One gadget tracker for the whole benchmark program, on the machine's first controller:
// each bind costs the host a second or two.
struct BenchGadget {
    sim::SimTracker tracker{sim::DemoState()};
    test::GadgetHost host{tracker};
    std::string error;
    bool plugged = false;

    // The gadget, plugged at the first call; nullptr, with the benchmark skipped and told
    // why, when there is none here.
    static BenchGadget* Get(benchmark::State& state) {
        if (const char* why = test::GadgetHost::SkipReason()) {
            state.SkipWithError(why);
            return nullptr;
        }
        static BenchGadget gadget;
        if (!gadget.plugged && gadget.error.empty()) {
            gadget.plugged = gadget.host.Plug(gadget.error);
        }
        if (!gadget.plugged) {
            state.SkipWithError(gadget.error.c_str());
            return nullptr;
        }
        return &gadget;
    }
};

// The transcript would grow with every report; the benchmarks do not read it.
inline constexpr int64_t kTrimEvery = 1024;

}  // namespace quarnel::bench
