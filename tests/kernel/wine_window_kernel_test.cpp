// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The Windows build's window under Wine (wine_window_probe.exe, Qt's offscreen plugin)
// clicking Get Parameter against the tracker on the real USB stack: the same fields, the
// same messages and the same reports as the window on the in-process simulated tracker,
// which the Linux window shows on this same stack (window_kernel_test.cpp).
#include <gtest/gtest.h>

#include "app/form_fixture.h"
#include "app/form_readout.h"
#include "form/control_ids.h"
#include "kernel/gadget_host.h"
#include "kernel/program_run.h"
#include "kernel/wine_session.h"
#include "support/sim_fixture.h"
#include "support/temp_folder.h"
#include "support/text_lines.h"
#include "wine/agent_protocol.h"

namespace quarnel {
namespace {

using test::FormFixture;
using test::GadgetHost;

struct Clicked {
    std::vector<std::string> messages;
    std::vector<std::string> shown;
    bool enabledAgain = false;
    std::vector<std::string> transcript;
};

std::vector<std::string> TranscriptOf(sim::SimTracker& tracker) {
    std::vector<std::string> lines;
    for (const sim::TranscriptEntry& e : tracker.Transcript()) {
        lines.push_back(sim::TranscriptLine(e));
    }
    return lines;
}

// What the probe told, from its lines (wine_window_probe.exe says how they read).
Clicked FromProbe(const std::string& out) {
    Clicked c;
    for (const std::string& line : test::Lines(out)) {
        const std::vector<std::string> words = wine::Words(line);
        if (words.size() != 2) {
            continue;
        }
        if (words[0] == "enabled") {
            c.enabledAgain = words[1] == "1";
            continue;
        }
        const std::optional<std::string> text = wine::TextFromHex(words[1]);
        if (!text) {
            continue;
        }
        if (words[0] == "message") {
            c.messages.push_back(*text);
        } else if (words[0] == "shown") {
            c.shown.push_back(*text);
        }
    }
    return c;
}

Clicked ClickInProcess(const sim::SimState& state) {
    test::SimRig rig(state, true);
    FormFixture f(rig.Link());
    EXPECT_TRUE(f.Show());
    f.Click(ctl::GetParameterButton);
    Clicked c;
    for (const auto& m : f.ui.Messages()) {
        c.messages.push_back(std::string(m.begin(), m.end()));
    }
    c.shown = test::ShownFields(*f.form);
    c.enabledAgain = f.form->IsEnabled(ctl::GetParameterButton);
    c.transcript = TranscriptOf(rig.tracker);
    return c;
}

TEST(WindowsWindowOnRealUsb, GetParameterShowsWhatItShowsOnTheInProcessTracker) {
    if (const char* why = test::WineGadgetSkipReason()) {
        GTEST_SKIP() << why;
    }
    wine::WineAgent& agent = test::SharedWineAgent();
    ASSERT_TRUE(agent.Running()) << "the HID agent did not start under Wine";
    const sim::SimState state = sim::DemoState();
    sim::SimTracker tracker(state);
    GadgetHost host(tracker, "dummy_udc.0");
    std::string error;
    ASSERT_TRUE(host.Plug(error)) << error;
    ASSERT_TRUE(agent.Backend().WaitForTrackers(1, test::kWineSeesPlug).has_value())
        << "Wine did not show the gadget tracker";
    tracker.ClearTranscript();

    test::TempFolder scratch;
    const test::ProgramRun run =
        test::RunProgram(wine::WineCommand("wine_window_probe.exe", {}), scratch.Path(),
                         std::chrono::seconds(300), scratch.Path());
    ASSERT_TRUE(run.ended) << "the window was still running";
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(wine::ProcessesWith("wine_window_probe.exe").empty());
    Clicked real = FromProbe(run.out);
    real.transcript = TranscriptOf(tracker);
    ASSERT_TRUE(host.Unplug(error)) << error;
    EXPECT_TRUE(agent.Backend().WaitForTrackers(0, test::kWineSeesPlug).has_value());

    const Clicked sim = ClickInProcess(state);

    EXPECT_TRUE(real.enabledAgain);
    // The fixture's program folder holds no language file: its message comes first, on
    // both sides.
    ASSERT_FALSE(real.messages.empty());
    EXPECT_EQ(real.messages.back(), "GET FINISH");
    EXPECT_EQ(real.messages, sim.messages);
    EXPECT_EQ(real.shown, sim.shown);
    EXPECT_EQ(real.transcript, sim.transcript);
    EXPECT_EQ(tracker.CommandsTaken(), 53u);
    const std::string imei = std::to_string(ctl::ImeiDisplay) + "=356938035643809";
    EXPECT_NE(std::find(real.shown.begin(), real.shown.end(), imei), real.shown.end());
}

}  // namespace
}  // namespace quarnel
