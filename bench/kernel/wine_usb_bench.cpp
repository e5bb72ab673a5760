// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// One transaction and Get Parameter of the Windows build under Wine (the HID agent, which
// times them itself with the Windows build's hidapi backend, through Wine's HID driver)
// against the Linux build (the production hidapi backend on the hidraw node), on the same
// gadget tracker in the same run. Software emulation makes both noisy: run with
// repetitions and read the median and the spread.
//
//   windows_us / linux_us   microseconds per transaction, or per Get Parameter
//   vs_linux                Windows build under Wine / Linux build
#include <benchmark/benchmark.h>

#include <filesystem>

#include "device/hidapi_backend.h"
#include "kernel/bench_gadget.h"
#include "kernel/wine_session.h"
#include "params/param_catalogue.h"
#include "support/command_timing.h"

namespace quarnel {
namespace {

using bench::BenchGadget;

// Item reads per timed run: enough to lift a transaction above the timer's grain and the
// agent's own overhead, few enough for a run of a second or two under Wine.
constexpr int64_t kTransactions = 100;

// The gadget, shown to Windows programs by Wine; nullptr (and the benchmark skipped) when
// it cannot be.
BenchGadget* WineGadget(benchmark::State& state) {
    if (const char* why = wine::WineSkipReason()) {
        state.SkipWithError(why);
        return nullptr;
    }
    BenchGadget* gadget = BenchGadget::Get(state);
    if (gadget == nullptr) {
        return nullptr;
    }
    wine::WineAgent& agent = test::SharedWineAgent();
    if (!agent.Running() || !agent.Backend().WaitForTrackers(1, test::kWineSeesPlug).has_value()) {
        state.SkipWithError("Wine does not show the gadget tracker to Windows programs");
        return nullptr;
    }
    return gadget;
}

void Report(benchmark::State& state, double windows, double linux) {
    state.counters["windows_us"] = windows * 1e6;
    state.counters["linux_us"] = linux * 1e6;
    state.counters["vs_linux"] = linux > 0 ? windows / linux : 0;
}

void BM_TransactionWindowsVsLinux(benchmark::State& state) {
    BenchGadget* gadget = WineGadget(state);
    if (gadget == nullptr) {
        return;
    }
    auto backend = MakeHidapiBackend();
    SteadyClock clock;
    CommandAreas areas;
    double windows = 0;
    double linux = 0;
    for (auto _ : state) {
        const std::optional<double> w =
            test::SharedWineAgent().Backend().TimeTransactions(kTransactions);
        const double l = test::TimeItemReads(DeviceLink{*backend, clock, areas}, kTransactions);
        gadget->tracker.ClearTranscript();
        if (!w || l < 0) {
            state.SkipWithError("a transaction on the gadget got no reply");
            return;
        }
        state.SetIterationTime(*w);
        windows += *w;
        linux += l;
    }
    Report(state, windows / state.iterations(), linux / state.iterations());
}
BENCHMARK(BM_TransactionWindowsVsLinux)->UseManualTime()->Iterations(1)->Repetitions(5);

void BM_GetParameterWindowsVsLinux(benchmark::State& state) {
    BenchGadget* gadget = WineGadget(state);
    if (gadget == nullptr) {
        return;
    }
    auto backend = MakeHidapiBackend();
    SteadyClock clock;
    CommandAreas areas;
    double windows = 0;
    double linux = 0;
    for (auto _ : state) {
        const uint64_t before = gadget->tracker.CommandsTaken();
        const std::optional<double> w = test::SharedWineAgent().Backend().TimeGetParameter();
        const uint64_t byWindows = gadget->tracker.CommandsTaken() - before;
        const double l = test::TimeGetParameter(DeviceLink{*backend, clock, areas});
        const uint64_t byLinux = gadget->tracker.CommandsTaken() - before - byWindows;
        gadget->tracker.ClearTranscript();
        if (!w || l < 0 || byWindows != ReadTransactionCount() ||
            byLinux != ReadTransactionCount()) {
            state.SkipWithError("a Get Parameter on the gadget did not run every read");
            return;
        }
        state.SetIterationTime(*w);
        windows += *w;
        linux += l;
    }
    Report(state, windows / state.iterations(), linux / state.iterations());
}
BENCHMARK(BM_GetParameterWindowsVsLinux)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);

}  // namespace
}  // namespace quarnel

BENCHMARK_MAIN();
