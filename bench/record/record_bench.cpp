// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// What the provisioning record costs a station, against what writing a tracker costs, on
// the simulated trackers' real-time 1 ms frame model, with an SQLite file and with
// PostgreSQL on the loopback (a server the benchmark starts, as the tests do).
//
// BM_RecordCostPerTracker/{sqlite,postgresql}: each iteration writes one tracker with
// `set` (the baseline) and keeps one row in an open record as a station does. Counters:
//   keep_vs_set        the row's cost on the tracker's way (until it is durable on the
//                      station) / the set (goal: under 0.01)
//   sent_vs_set        the same until the server's record holds it (PostgreSQL: through
//                      the outbox and the sender; SQLite: the same as keep)
//   open_vs_set        opening the record, once per command (connecting, the schema's
//                      version) / the set
//   sync_vs_set        one row's worth of bytes appended to a file and synced, as the
//                      disk allows it: the floor of any record that survives a crash
//   keep_vs_sync       the row's cost / that floor
//
// BM_FourStationsVsOne: one station, then four at once, each a thread with a fleet of its
// own writing `set --all --record postgresql://...` on 4 trackers, one command after another;
// and the same without --record, which shows what four stations cost each other on this
// machine whatever they record.
//   per_station_vs_one  rows per second of each of the four / rows per second of one alone
//                       (goal: at least 0.9)
//   without_record      the same ratio of trackers per second without a record
//   record_share        per_station_vs_one / without_record: what the shared record itself
//                       takes from four stations at once
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "cli/quarnelctl.h"
#include "cli/tracker_side.h"
#include "os/whole_file.h"
#include "record/record_target.h"
#include "record/row_id.h"
#include "record/station_record.h"
#include "sim/sim_fleet.h"
#include "support/postgres_server.h"
#include "support/quarnelctl_on_fleet.h"
#include "support/temp_folder.h"

namespace quarnel {
namespace {

using SteadyTime = std::chrono::steady_clock;

double Since(SteadyTime::time_point start) {
    return std::chrono::duration<double>(SteadyTime::now() - start).count();
}

using bench::ClearTranscripts;

int Run(sim::SimFleet& fleet, const std::vector<std::string>& args) {
    return bench::RunOnFleet(fleet, args);
}

// The benchmark's PostgreSQL server, started once.
test::PostgresServer* Server() {
    static std::unique_ptr<test::PostgresServer> server = [] {
        std::string error;
        auto started = std::make_unique<test::PostgresServer>();
        if (!test::PostgresServer::Available(error) || !started->Start(error) ||
            !started->CreateDatabase("bench", error)) {
            return std::unique_ptr<test::PostgresServer>();
        }
        return started;
    }();
    return server.get();
}

record::RecordRow Row(int64_t n) {
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    record::RecordRow row;
    row.rowId = record::NewRowId(now);
    row.timeMs = now;
    row.station = "bench";
    row.devicePath = "sim/tracker0";
    row.imei = std::to_string(356938035643809 + n);
    row.firmwareBefore = row.firmwareAfter = "TRV-G12 V1.40207";
    row.command = "set";
    row.profile = "fleet.ini";
    row.checksum = "crc32:1c9f13b6";
    row.result = "OK";
    row.durationMs = 400;
    return row;
}

void BM_RecordCostPerTracker(benchmark::State& state) {
    const bool postgres = state.range(0) == 1;
    test::TempFolder folder;
    record::RecordTarget target{record::StoreKind::Sqlite,
                                (folder.Path() / "installs.db").string()};
    if (postgres) {
        if (Server() == nullptr) {
            state.SkipWithError("no PostgreSQL server");
            return;
        }
        target = {record::StoreKind::Postgres, Server()->Uri("bench")};
    }
    sim::SimFleet fleet(sim::DemoFleet(1, false), true);
    const std::string profile = (folder.Path() / "fleet.ini").string();
    if (Run(fleet, {"get", "-o", profile}) != 0) {
        state.SkipWithError("cannot read the profile");
        return;
    }
    record::StationOptions options;
    options.outbox = folder.Path() / "outbox.db";
    std::string error;
    auto opened = SteadyTime::now();
    auto station = record::StationRecord::Open(target, options, error);
    const double open = Since(opened);
    if (!station) {
        state.SkipWithError(error.c_str());
        return;
    }
    double set = 0;
    double keep = 0;
    double sent = 0;
    double sync = 0;
    int64_t rows = 0;
    const std::filesystem::path synced = folder.Path() / "synced.csv";
    for (auto _ : state) {
        const auto s = SteadyTime::now();
        if (!os::AppendToFile(synced, std::string(200, 'x') + "\r\n", error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        sync += Since(s);
        const auto a = SteadyTime::now();
        const int status = Run(fleet, {"set", profile});
        set += Since(a);
        const auto b = SteadyTime::now();
        const bool kept = station->Keep(Row(rows), error);
        keep += Since(b);
        ++rows;
        if (status != 0 || !kept ||
            !station->WaitUntil([&](auto& f) { return !postgres || f.sent == rows; }, 60000)) {
            state.SkipWithError("a set or a row failed");
            break;
        }
        sent += Since(b);
        ClearTranscripts(fleet);
    }
    if (set > 0) {
        state.counters["keep_vs_set"] = keep / set;
        state.counters["sent_vs_set"] = sent / set;
        state.counters["open_vs_set"] = open / (set / static_cast<double>(rows));
        state.counters["sync_vs_set"] = sync / set;
        state.counters["keep_vs_sync"] = keep / sync;
        state.counters["set_ms"] = set * 1000 / static_cast<double>(rows);
        state.counters["keep_ms"] = keep * 1000 / static_cast<double>(rows);
    }
}
BENCHMARK(BM_RecordCostPerTracker)
    ->ArgName("postgresql")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(12)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Rows per second of `stations` stations at once, each writing its own 4 trackers with
// `set --all --record` `commands` times; the rows per second of each, averaged.
// (`record` empty: without a record.)
double RowsPerSecondEach(size_t stations, int commands, const std::string& record,
                         const std::string& profile, const std::filesystem::path& folder,
                         bool& failed) {
    std::vector<std::unique_ptr<sim::SimFleet>> fleets;
    for (size_t s = 0; s < stations; ++s) {
        fleets.push_back(std::make_unique<sim::SimFleet>(sim::DemoFleet(4, false), true));
    }
    std::vector<double> rates(stations, 0);
    std::vector<std::thread> threads;
    std::atomic<bool> bad{false};
    for (size_t s = 0; s < stations; ++s) {
        threads.emplace_back([&, s] {
            sim::SimFleet& fleet = *fleets[s];
            const auto outbox = [&](cli::CliEnvironment& env) {
                env.outbox = folder / ("outbox" + std::to_string(s) + ".db");
            };
            const auto start = SteadyTime::now();
            std::vector<std::string> args{"set", "--all", profile};
            if (!record.empty()) {
                args.insert(args.end(),
                            {"--record", record, "--station", "station" + std::to_string(s)});
            }
            for (int c = 0; c < commands; ++c) {
                if (bench::RunOnFleet(fleet, args, outbox) != 0) {
                    bad = true;
                }
                ClearTranscripts(fleet);
            }
            rates[s] = 4.0 * commands / Since(start);
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    failed = bad;
    double sum = 0;
    for (double r : rates) {
        sum += r;
    }
    return sum / static_cast<double>(stations);
}

void BM_FourStationsVsOne(benchmark::State& state) {
    if (Server() == nullptr) {
        state.SkipWithError("no PostgreSQL server");
        return;
    }
    test::TempFolder folder;
    sim::SimFleet reader(sim::DemoFleet(1, false), false);
    const std::string profile = (folder.Path() / "fleet.ini").string();
    if (Run(reader, {"get", "-o", profile}) != 0) {
        state.SkipWithError("cannot read the profile");
        return;
    }
    const std::string record = Server()->Uri("bench");
    double one = 0;
    double four = 0;
    double oneBare = 0;
    double fourBare = 0;
    for (auto _ : state) {
        bool failed = false;
        one += RowsPerSecondEach(1, 4, record, profile, folder.Path(), failed);
        four += RowsPerSecondEach(4, 4, record, profile, folder.Path(), failed);
        oneBare += RowsPerSecondEach(1, 4, "", profile, folder.Path(), failed);
        fourBare += RowsPerSecondEach(4, 4, "", profile, folder.Path(), failed);
        if (failed) {
            state.SkipWithError("a set failed");
            break;
        }
    }
    if (one > 0) {
        state.counters["per_station_vs_one"] = four / one;
        state.counters["without_record"] = fourBare / oneBare;
        state.counters["record_share"] = (four / one) / (fourBare / oneBare);
        state.counters["rows_per_s_one"] = one / static_cast<double>(state.iterations());
        state.counters["rows_per_s_each_of_four"] = four / static_cast<double>(state.iterations());
    }
}
BENCHMARK(BM_FourStationsVsOne)->Iterations(2)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quarnel

BENCHMARK_MAIN();
