// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// --json with one tracker: one object on one line, made of the command's outcome and what
// it did.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_rig.h"
#include "cli/exit_status.h"
#include "params/param_catalogue.h"
#include "profile/profile_samples.h"
#include "profile/profile_write.h"
#include "sim/sim_state.h"
#include "support/text_lines.h"

namespace quarnel {
namespace {

using cli::ExitStatus;
using test::CliRig;
using test::Scratch;

// Runs quarnelctl commands through CliRig against the simulated demo tracker with --json, and
// parses the single line of standard output as a JSON object. Each test checks the object's
// outcome fields (status, outcome, message) and the records under "commands". Several tests also
// run the same command without --json on the same rig and compare, so that both forms are shown to
// carry the same facts. OnlyLine is the shared step that holds each test to one line of output.
// Fault rules placed in the simulator state before the rig is built decide which failure a test
// sees.
int Code(ExitStatus s) {
    return static_cast<int>(s);
}

// Flags any output that is not exactly one line, but still parses the first line so that the later
// checks report against it. When there are no lines at all, it returns a null json instead of
// calling parse with nothing to parse.
nlohmann::json OnlyLine(const std::string& out) {
    const std::vector<std::string> lines = test::Lines(out);
    EXPECT_EQ(lines.size(), 1u) << out;
    return lines.empty() ? nlohmann::json() : nlohmann::json::parse(lines.front());
}

TEST(QuarnelctlJson, InfoPrintsOneObjectWithTheTrackerAndItsRead) {
    CliRig rig(sim::DemoState());
    // The plain run comes first and supplies the text that the JSON fields are compared against.
    // Both runs use the same rig and so the same simulated tracker.
    const CliRig::Result plain = rig.Run({"info"});
    const CliRig::Result r = rig.Run({"info", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const nlohmann::json j = OnlyLine(r.out);
    EXPECT_EQ(j["tracker"], "sim/tracker0");
    // Rebuilding the plain output from the imei and firmware fields shows that the JSON holds
    // exactly what info prints without --json, in the same order.
    EXPECT_EQ("IMEI: " + j["imei"].get<std::string>() +
                  "\nFirmware version: " + j["firmware"].get<std::string>() + "\n",
              plain.out);
    EXPECT_EQ(j["status"], 0);
    EXPECT_EQ(j["outcome"], "finished");
    EXPECT_TRUE(j["message"].is_null());
    // info is expected to issue one get-parameter command, and a clean run leaves that command's
    // unanswered list empty.
    ASSERT_EQ(j["commands"].size(), 1u);
    EXPECT_EQ(j["commands"][0]["command"], "get-parameter");
    EXPECT_EQ(j["commands"][0]["ending"], "finished");
    EXPECT_TRUE(j["commands"][0]["unanswered"].empty());
}

TEST(QuarnelctlJson, ATrackerThatStopsAnsweringNamesTheCommandsWithoutAReply) {
    sim::SimState state = sim::DemoState();
    // A NoReply rule on group 0, op 1, starting from 3 silences the tracker partway through the
    // read. The expected message names the GPRS Interval reading as the first command left without
    // a reply.
    sim::FaultRule rule;
    rule.kind = sim::FaultKind::NoReply;
    rule.group = 0;
    rule.op = 1;
    rule.from = 3;
    state.faults.rules.push_back(rule);
    CliRig rig(state);
    const CliRig::Result r = rig.Run({"info", "--json"});
    EXPECT_EQ(r.status, Code(ExitStatus::StoppedAnswering));
    const nlohmann::json j = OnlyLine(r.out);
    EXPECT_EQ(j["status"], Code(ExitStatus::StoppedAnswering));
    EXPECT_EQ(j["outcome"], "no-reply");
    EXPECT_EQ(j["message"],
              "the tracker stopped answering: no reply to the reading of GPRS Interval");
    // The failure's line still goes to standard error, as without --json.
    EXPECT_EQ(r.err, "quarnelctl: " + j["message"].get<std::string>() + "\n");
    // The unanswered entries are read from the last command record, and each entry pairs what went
    // unanswered with why.
    const nlohmann::json& unanswered = j["commands"].back()["unanswered"];
    ASSERT_FALSE(unanswered.empty());
    EXPECT_EQ(unanswered[0]["what"], "the reading of GPRS Interval");
    EXPECT_EQ(unanswered[0]["why"], "no-reply");
}

TEST(QuarnelctlJson, WithoutATrackerPrintsOneObjectThatSaysSo) {
    // With false as the second argument, the rig finds no tracker, as the checks below show: the
    // tracker field is null and the outcome is no-tracker.
    CliRig rig(sim::DemoState(), false);
    const CliRig::Result r = rig.Run({"get", "--json"});
    EXPECT_EQ(r.status, Code(ExitStatus::NoTracker));
    const nlohmann::json j = OnlyLine(r.out);
    EXPECT_TRUE(j["tracker"].is_null());
    EXPECT_EQ(j["outcome"], "no-tracker");
    EXPECT_EQ(j["message"], "USB CONNECT FAILURE: no tracker (USB 051a:511b) was found");
}

TEST(QuarnelctlJson, DiffListsTheDifferencesItPrintsWithout) {
    Scratch dir;
    Profile p = test::SampleProfile();
    // Setting the APN in the sample profile is what makes diff report differing values from the
    // demo tracker; the ValuesDiffer assertion below depends on it.
    test::Put(p, "gprs", "apn", u"fleet.example");
    const std::string profile = dir.Write("p.ini", FormatProfile(p));
    CliRig rig(sim::DemoState());
    const CliRig::Result plain = rig.Run({"diff", profile});
    ASSERT_EQ(plain.status, Code(ExitStatus::ValuesDiffer)) << plain.err;
    const CliRig::Result r = rig.Run({"diff", "--json", profile});
    EXPECT_EQ(r.status, Code(ExitStatus::ValuesDiffer));
    const nlohmann::json j = OnlyLine(r.out);
    EXPECT_EQ(j["outcome"], "values-differ");
    // Each line of the plain diff output must appear as one string in differences, in the same
    // order.
    EXPECT_EQ(j["differences"].get<std::vector<std::string>>(), test::Lines(plain.out));
    EXPECT_FALSE(j["differences"].empty());
}

TEST(QuarnelctlJson, GetToStandardOutputCarriesTheProfileInItsLine) {
    CliRig rig(sim::DemoState());
    const CliRig::Result plain = rig.Run({"get"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const CliRig::Result r = rig.Run({"get", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = OnlyLine(r.out);
    // Without -o, the whole profile text that a plain get writes to standard output is carried in
    // the profile field, and no file field appears.
    EXPECT_EQ(j["profile"], plain.out);
    EXPECT_FALSE(j.contains("file"));
}

TEST(QuarnelctlJson, GetNamesTheFileItWrote) {
    Scratch dir;
    CliRig rig(sim::DemoState());
    const CliRig::Result r = rig.Run({"get", "--json", "-o", dir.File("t.ini")});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = OnlyLine(r.out);
    EXPECT_EQ(j["file"], dir.File("t.ini"));
    // The expected items_read is the number of catalogue items marked read, so the reported count
    // must match the catalogue rather than a fixed number.
    const auto readItems = std::count_if(Catalogue().begin(), Catalogue().end(),
                                         [](const ParamItem& item) { return item.read; });
    EXPECT_EQ(j["commands"][0]["items_read"], readItems);
    EXPECT_FALSE(test::ReadFile(dir.File("t.ini")).empty());
}

}  // namespace
}  // namespace quarnel
