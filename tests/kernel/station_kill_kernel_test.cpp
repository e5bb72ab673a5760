// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The provisioning station killed (SIGKILL: a crash, or the power switched off) at random
// moments while it writes four trackers on the real USB stack, and started again on the
// same record: the record holds whole rows only, no tracker as OK that does not hold the
// profile, and the station started again appends to it and writes the trackers it had not
// finished.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <thread>

#include "cli/cli_rig.h"
#include "kernel/gadget_host.h"
#include "kernel/program_run.h"
#include "kernel/tracker_fleet.h"
#include "sim/sim_fleet.h"
#include "sim/sim_state.h"
#include "support/text_lines.h"

namespace quarnel::test {
namespace {

namespace fs = std::filesystem;
constexpr size_t kTrackers = 4;
constexpr const char* kHeader = "time_utc,imei,firmware_version,profile,profile_checksum,result";

sim::SimState StateOf(size_t index) {
    sim::SimState state = sim::DemoStateOf(index);
    // Every answer 15 ms late: a tracker takes some seconds to write, long enough to be
    // caught part way.
    state.faults.rules.push_back(
        {.kind = sim::FaultKind::LateReply, .group = -1, .op = -1, .from = 1, .delayMs = 15});
    return state;
}

class StationKilled : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* why = GadgetHost::SkipReason()) {
            GTEST_SKIP() << why;
        }
        const char* fixed = std::getenv("QUARNEL_STATION_SEED");
        m_seed = fixed != nullptr ? std::stoull(fixed) : std::random_device{}();
        std::printf("station kill seed %llu (QUARNEL_STATION_SEED replays it)\n",
                    static_cast<unsigned long long>(m_seed));
        m_pick.seed(m_seed);
        CliRig factory(sim::FactoryState());
        ASSERT_EQ(factory.Run({"get", "-o", m_dir.File("profile.ini")}).status, 0);
        for (size_t i = 0; i < kTrackers; ++i) {
            CliRig alone(StateOf(i));
            ASSERT_EQ(alone.Run({"set", m_dir.File("profile.ini")}).status, 0);
            m_written.push_back(alone.tracker.State());
            fs::create_directories(m_dir.File("t" + std::to_string(i)));
            std::string error;
            ASSERT_TRUE(sim::SaveSimState(Saved(i), StateOf(i), error)) << error;
        }
    }

    std::string Saved(size_t i) const {
        return m_dir.File("t" + std::to_string(i) + "/state.json");
    }

    // Each tracker from the state it was left in, all coming up at once.
    void PlugAll() {
        std::string error;
        for (size_t i = 0; i < kTrackers; ++i) {
            auto tracker = std::make_unique<UsbTrackerProcess>(USB_TRACKER_PATH,
                                                               m_dir.File("t" + std::to_string(i)));
            ASSERT_TRUE(
                tracker->Launch({"dummy_udc." + std::to_string(i), Saved(i), "", Saved(i)}, error))
                << error;
            m_trackers.push_back(std::move(tracker));
        }
        for (auto& tracker : m_trackers) {
            ASSERT_TRUE(tracker->WaitUntilPlugged(error)) << error;
        }
    }

    // Stops every tracker, which saves its state; what each one holds.
    std::map<std::string, sim::SimState> UnplugAll() {
        std::map<std::string, sim::SimState> held;
        for (size_t i = 0; i < m_trackers.size(); ++i) {
            EXPECT_EQ(m_trackers[i]->Stop(), 0) << m_trackers[i]->Output();
            sim::SimState state;
            std::string error;
            EXPECT_TRUE(sim::LoadSimState(Saved(i), state, error)) << error;
            held[sim::DemoImei(i)] = state;
        }
        m_trackers.clear();
        return held;
    }

    std::unique_ptr<BackgroundProgram> StartStation(size_t round) {
        const fs::path folder = m_dir.File("station" + std::to_string(round));
        fs::create_directories(folder);
        auto station = std::make_unique<BackgroundProgram>(
            std::vector<std::string>{QUARNELCTL_PATH, "set", "--each", "--report", Record(),
                                     m_dir.File("profile.ini")},
            folder);
        EXPECT_TRUE(station->Started());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (station->Err().find("Ctrl+C ends.") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return station;
    }

    std::string Record() const { return m_dir.File("installed.csv"); }
    std::string RecordText() const { return ReadFile(Record()); }

    // The rows of the record after its header; every one must be whole.
    std::vector<std::string> Rows(const std::string& text) {
        std::vector<std::string> lines = Lines(text);
        EXPECT_FALSE(lines.empty());
        if (lines.empty()) {
            return {};
        }
        EXPECT_EQ(lines.front(), std::string(kHeader) + "\r") << "one header, at the top";
        lines.erase(lines.begin());
        for (const std::string& row : lines) {
            EXPECT_TRUE(row.ends_with("\r")) << "a row cut short: " << row;
            EXPECT_TRUE(row.ends_with(",OK\r") || row.find(",failed (") != std::string::npos)
                << row;
            EXPECT_EQ(row.find(kHeader), std::string::npos);
        }
        return lines;
    }

    static std::string ImeiOf(const std::string& row) {
        const size_t first = row.find(',');
        return row.substr(first + 1, row.find(',', first + 1) - first - 1);
    }

    Scratch m_dir;
    uint64_t m_seed = 0;
    std::mt19937_64 m_pick;
    std::vector<sim::SimState> m_written;  // each tracker once the profile is in it
    std::vector<std::unique_ptr<UsbTrackerProcess>> m_trackers;
};

TEST_F(StationKilled, KeepsAWholeRecordAndWritesTheRestWhenStartedAgain) {
    constexpr size_t kKills = 3;
    size_t rowsBefore = 0;
    for (size_t round = 0; round < kKills; ++round) {
        PlugAll();
        ASSERT_EQ(m_trackers.size(), kTrackers);
        std::unique_ptr<BackgroundProgram> station = StartStation(round);
        // Four trackers of some seconds each, at once: killed at any moment of them.
        const auto after =
            std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 4000)(m_pick));
        std::this_thread::sleep_for(after);
        station->Signal(SIGKILL);
        const ProgramRun killed = station->Wait(std::chrono::seconds(10));
        ASSERT_TRUE(killed.ended);
        const std::map<std::string, sim::SimState> held = UnplugAll();

        SCOPED_TRACE("killed " + std::to_string(after.count()) + " ms into round " +
                     std::to_string(round) + ", seed " + std::to_string(m_seed));
        std::string text = RecordText();
        // A row being appended at the very moment may be cut short: the next start takes it
        // away. Everything before it is whole.
        text.erase(text.rfind('\n') + 1);
        const std::vector<std::string> rows = Rows(text);
        ASSERT_GE(rows.size(), rowsBefore) << "rows of an earlier round were lost";
        for (size_t r = rowsBefore; r < rows.size(); ++r) {
            if (!rows[r].ends_with(",OK\r")) {
                continue;
            }
            const std::string imei = ImeiOf(rows[r]);
            size_t i = 0;
            while (i < kTrackers && sim::DemoImei(i) != imei) {
                ++i;
            }
            ASSERT_LT(i, kTrackers) << "an OK row without a tracker's IMEI: " << rows[r];
            EXPECT_EQ(held.at(imei).items, m_written[i].items)
                << "recorded OK, but it does not hold the profile: " << rows[r];
            EXPECT_EQ(held.at(imei).phoneLists, m_written[i].phoneLists) << rows[r];
        }
        rowsBefore = rows.size();
    }

    // Started again after the last kill: every tracker is written, whatever state the
    // kills left it in, and the record goes on after the rows it had.
    PlugAll();
    std::unique_ptr<BackgroundProgram> station = StartStation(kKills);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    auto written = [&] {
        size_t n = 0;
        for (size_t i = 0; i < kTrackers; ++i) {
            n += station->Out().find(sim::DemoImei(i) + "  OK") != std::string::npos ? 1 : 0;
        }
        return n;
    };
    while (written() < kTrackers && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(written(), kTrackers) << station->Out() << station->Err();
    station->Signal(SIGINT);
    const ProgramRun run = station->Wait(std::chrono::seconds(60));
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::map<std::string, sim::SimState> held = UnplugAll();
    for (size_t i = 0; i < kTrackers; ++i) {
        EXPECT_EQ(held.at(sim::DemoImei(i)).items, m_written[i].items) << "tracker " << i;
        EXPECT_EQ(held.at(sim::DemoImei(i)).phoneLists, m_written[i].phoneLists);
    }
    const std::vector<std::string> rows = Rows(RecordText());
    ASSERT_EQ(rows.size(), rowsBefore + kTrackers) << RecordText();
    for (size_t r = rowsBefore; r < rows.size(); ++r) {
        EXPECT_TRUE(rows[r].ends_with(",OK\r")) << rows[r];
    }
}

}  // namespace
}  // namespace quarnel::test
