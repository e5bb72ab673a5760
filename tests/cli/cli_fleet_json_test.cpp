// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// --json with several trackers: one object per tracker, one per line, in the order of the
// trackers, and no summary table.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_rig.h"
#include "cli/exit_status.h"
#include "cli/fleet_rig.h"
#include "profile/profile_samples.h"
#include "profile/profile_write.h"
#include "sim/sim_fleet.h"
#include "sim/sim_state.h"
#include "support/text_lines.h"

namespace quarnel {
namespace {

using cli::ExitStatus;
using test::Fleet;
using test::FleetRig;
using test::Scratch;

// Each tracker of a fleet gets its own IMEI in item {0, 0}, so the objects can be told apart and
// checked against DemoImei.
sim::SimState Demo(size_t index) {
    sim::SimState s = sim::DemoState();
    const std::string imei = sim::DemoImei(index);
    s.items[{0, 0}] = std::vector<uint8_t>(imei.begin(), imei.end());
    return s;
}

// Silent from its 10th command on.
sim::SimState Silent(size_t index) {
    sim::SimState s = Demo(index);
    sim::FaultRule r;
    r.kind = sim::FaultKind::NoReply;
    r.from = 10;
    s.faults.rules.push_back(r);
    return s;
}

// Each output line must parse as one JSON object; a summary table or any other non-JSON line makes
// parse throw and fails the test.
std::vector<nlohmann::json> Objects(const std::string& out) {
    std::vector<nlohmann::json> objects;
    for (const std::string& line : test::Lines(out)) {
        objects.push_back(nlohmann::json::parse(line));
    }
    return objects;
}

TEST(QuarnelctlAllJson, SetPrintsOneObjectPerTrackerInTheirOrder) {
    Scratch dir;
    Profile p = test::SampleProfile();
    // A changed apn gives set a value to write on every tracker.
    test::Put(p, "gprs", "apn", u"fleet.example");
    const std::string profile = dir.Write("fleet.ini", FormatProfile(p));
    // The middle tracker stops answering partway through, so only its object reports a failure.
    FleetRig rig(Fleet({Demo(0), Silent(1), Demo(2)}));
    const FleetRig::Result r = rig.Run({"set", "--all", "--json", profile});
    EXPECT_EQ(r.status, static_cast<int>(ExitStatus::SomeFailed));
    const std::vector<nlohmann::json> objects = Objects(r.out);
    ASSERT_EQ(objects.size(), 3u) << r.out;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Objects come in fleet order, the failed tracker included.
        EXPECT_EQ(objects[i]["tracker"], sim::FleetPath(i));
    }
    EXPECT_EQ(objects[0]["status"], 0);
    EXPECT_EQ(objects[0]["imei"], sim::DemoImei(0));
    EXPECT_EQ(objects[0]["outcome"], "finished");
    EXPECT_EQ(objects[2]["status"], 0);
    EXPECT_EQ(objects[1]["status"], static_cast<int>(ExitStatus::StoppedAnswering));
    EXPECT_EQ(objects[1]["outcome"], "no-reply");
    EXPECT_EQ(objects[1]["message"],
              "the tracker stopped answering: no reply to the writing of Sleep Mode; its "
              "configuration may be partly written");
    // The last command recorded for the silent tracker is the write that got no reply.
    EXPECT_EQ(objects[1]["commands"].back()["command"], "set-parameter");
    // The run's own failure line stays on standard error.
    EXPECT_EQ(test::Lines(r.err).back(), "quarnelctl: 1 of 3 trackers failed");
}

TEST(QuarnelctlAllJson, InfoOnTheDemoFleetPrintsOneObjectPerTracker) {
    FleetRig rig(Fleet({Demo(0), Demo(1), Demo(2)}));
    const FleetRig::Result r = rig.Run({"info", "--all", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<nlohmann::json> objects = Objects(r.out);
    ASSERT_EQ(objects.size(), 3u) << r.out;
    for (size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(objects[i]["imei"], sim::DemoImei(i));
        EXPECT_EQ(objects[i]["outcome"], "finished");
    }
}

// The provisioning station: a line for each tracker as it is written, and no summary.
TEST(QuarnelctlStationJson, PrintsEachTrackersObjectAsItEnds) {
    Scratch dir;
    const std::string profile = dir.Write("fleet.ini", FormatProfile(test::SampleProfile()));
    FleetRig rig(Fleet({Demo(0), Silent(1)}));
    const FleetRig::Result r = rig.Run({"set", "--each", "--json", profile});
    EXPECT_EQ(r.status, static_cast<int>(ExitStatus::SomeFailed));
    std::vector<nlohmann::json> objects = Objects(r.out);
    ASSERT_EQ(objects.size(), 2u) << r.out;
    // Both are written at once: the order of their lines is the order they ended in.
    std::sort(objects.begin(), objects.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
        // Sorting by tracker path makes the checks below independent of which tracker ended first.
        return a["tracker"].get<std::string>() < b["tracker"].get<std::string>();
    });
    EXPECT_EQ(objects[0]["imei"], sim::DemoImei(0));
    EXPECT_EQ(objects[0]["outcome"], "finished");
    EXPECT_EQ(objects[1]["tracker"], sim::FleetPath(1));
    EXPECT_EQ(objects[1]["outcome"], "no-reply");
}

}  // namespace
}  // namespace quarnel
