// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The window, offscreen, clicking Get Parameter against the tracker on the real USB stack:
// the same fields and messages as on the in-process simulated tracker.
#include <gtest/gtest.h>

#include <QPushButton>
#include <algorithm>

#include "app/form_fixture.h"
#include "app/form_readout.h"
#include "device/hidapi_backend.h"
#include "form/control_ids.h"
#include "form/messages.h"
#include "kernel/gadget_host.h"
#include "support/row_name.h"
#include "support/sim_fixture.h"

namespace quarnel {
namespace {

using test::FormFixture;
using test::GadgetHost;

struct Clicked {
    std::vector<std::string> messages;
    std::vector<std::string> shown;
    std::vector<std::string> transcript;
    bool enabledAgain = false;
};

// A fresh window is built for each call, so the real and simulated clicks share no form state.
Clicked ClickGetParameter(const DeviceLink& link, sim::SimTracker& tracker) {
    Clicked c;
    FormFixture f(link);
    EXPECT_TRUE(f.Show());
    // The transcript is cleared after Show, so it holds only the commands this click sent.
    tracker.ClearTranscript();
    f.Click(ctl::GetParameterButton);
    for (const auto& m : f.ui.Messages()) {
        c.messages.push_back(std::string(m.begin(), m.end()));
    }
    c.shown = test::ShownFields(*f.form);
    for (const sim::TranscriptEntry& e : tracker.Transcript()) {
        c.transcript.push_back(sim::TranscriptLine(e));
    }
    // This shows whether the button was enabled again after the click finished.
    c.enabledAgain = f.form->IsEnabled(ctl::GetParameterButton);
    return c;
}

struct WindowCase {
    const char* name;
    // The fault setting copied into both trackers, so the in-process one fails at the same
    // command.
    int64_t unplugAfter;  // -1: never
};
using test::PrintTo;

class WindowOnRealUsb : public ::testing::TestWithParam<WindowCase> {
protected:
    void SetUp() override {
        if (const char* why = GadgetHost::SkipReason()) {
            GTEST_SKIP() << why;
        }
    }
};

TEST_P(WindowOnRealUsb, GetParameterShowsWhatItShowsOnTheInProcessTracker) {
    sim::SimState state = sim::DemoState();
    state.faults.unplugAfter = GetParam().unplugAfter;

    sim::SimTracker tracker(state);
    GadgetHost host(tracker, "dummy_udc.0");
    std::string error;
    ASSERT_TRUE(host.Plug(error)) << error;
    std::unique_ptr<HidBackend> backend = MakeHidapiBackend();
    SteadyClock clock;
    CommandAreas areas;
    // The real run goes through the gadget and the hidapi backend to the same `tracker` object, so
    // its transcript can be compared with the simulated one.
    const Clicked real = ClickGetParameter(DeviceLink{*backend, clock, areas}, tracker);

    test::SimRig rig(state, true);
    const Clicked sim = ClickGetParameter(rig.Link(), rig.tracker);

    EXPECT_TRUE(real.enabledAgain);
    ASSERT_FALSE(real.messages.empty());
    EXPECT_EQ(real.messages.back(), "GET FINISH");
    // The commands sent must match even when the screens differ, so any difference lies only in
    // the answers that arrived.
    EXPECT_EQ(real.transcript, sim.transcript);
    // An unplugged case whose screens still match passes here. It does not need the earlier-unplug
    // comparison.
    if (GetParam().unplugAfter < 0 || (real.messages == sim.messages && real.shown == sim.shown)) {
        EXPECT_EQ(real.messages, sim.messages);
        EXPECT_EQ(real.shown, sim.shown);
    } else {
        // The unplug beat the window to the tracker's last answer, as it may on any real
        // bus: the window then shows what it shows for a tracker gone a command earlier.
        sim::SimState earlier = state;
        // For example, unplugAfter 20 is compared against a simulated tracker that is unplugged
        // after 19.
        earlier.faults.unplugAfter = GetParam().unplugAfter - 1;
        test::SimRig earlierRig(earlier, true);
        const Clicked simEarlier = ClickGetParameter(earlierRig.Link(), earlierRig.tracker);
        EXPECT_EQ(real.messages, simEarlier.messages);
        EXPECT_EQ(real.shown, simEarlier.shown);
    }
    if (GetParam().unplugAfter < 0) {
        // This check runs only when the tracker is never unplugged: then it took exactly this many
        // commands, and the IMEI field appears as "<control id>=<value>".
        EXPECT_EQ(tracker.CommandsTaken(), 53u);
        const std::string imei = std::to_string(ctl::ImeiDisplay) + "=356938035643809";
        EXPECT_NE(std::find(real.shown.begin(), real.shown.end(), imei), real.shown.end());
    }
}

// Each case's name becomes the test name through RowName.
INSTANTIATE_TEST_SUITE_P(Cases, WindowOnRealUsb,
                         ::testing::Values(WindowCase{"Plugged", -1},
                                           WindowCase{"UnpluggedPartWay", 20}),
                         test::RowName());

}  // namespace
}  // namespace quarnel
