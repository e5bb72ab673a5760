// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// How the log erase ends, as its outcome says, against the simulated tracker on the
// virtual clock.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "form/messages.h"
#include "gpslog/log_tasks.h"
#include "gpslog/log_test_support.h"
#include "gpslog/no_access_form.h"
#include "support/row_name.h"
#include "support/sim_fixture.h"

namespace quarnel {

// Lets gtest print an Unanswered when a list comparison fails: the reason as its enum number, a
// colon, then the step's text. It sits in namespace quarnel so that argument-dependent lookup
// finds it.
void PrintTo(const Unanswered& u, std::ostream* os) {
    *os << static_cast<int>(u.why) << ":" << u.what;
}

namespace {

using test::PrintTo;
using Why = Unanswered::Why;

// One row of the table. The name becomes the test's name, and arrange changes the rig before the
// erase. The other fields give the ending, the unanswered steps and the messages the window must
// show, in order.
struct EraseCase {
    const char* name;
    std::function<void(test::SimRig&)> arrange;
    Ending ending;
    std::vector<Unanswered> unanswered;
    std::vector<std::u16string> messages;
};

class EraseOutcome : public testing::TestWithParam<EraseCase> {};

TEST_P(EraseOutcome, SaysHowTheEraseEnded) {
    const EraseCase& c = GetParam();
    test::SimRig rig;
    test::NoAccessForm window;
    test::NoAccessForm noWindow;
    const CLangTable table = test::ButtonTable();
    LogTasks tasks(rig.Link(), window, noWindow, rig.ui, table);
    // Arrange runs after LogTasks is built and before the erase, so each row's unplugged tracker,
    // failed open or reply fault is in place for the whole erase.
    c.arrange(rig);
    tasks.EraseGpsLog();
    // The outcome is read as soon as EraseGpsLog returns, with no wait on a done flag.
    const CommandOutcome& outcome = tasks.EraseOutcome();
    EXPECT_EQ(outcome.command, Command::LogErase);
    EXPECT_EQ(outcome.ending, c.ending);
    EXPECT_EQ(outcome.unanswered, c.unanswered);
    EXPECT_EQ(rig.ui.Messages(), c.messages);
}

void Nothing(test::SimRig&) {}

// Adds one rule that makes the tracker leave group 4 commands with the given op unanswered. The
// rows show that op -1 leaves both the erase and its wait unanswered, while op 1 leaves only the
// wait.
void NoReplyTo(test::SimRig& rig, int op) {
    sim::SimFaults faults;
    faults.rules.push_back({.kind = sim::FaultKind::NoReply, .group = 4, .op = op});
    rig.tracker.SetFaults(faults);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EraseOutcome,
    testing::Values(
        EraseCase{"Finished", Nothing, Ending::Finished, {}, {}},
        EraseCase{"WithoutTracker",
                  [](test::SimRig& r) { r.backend.Unplug("sim/tracker0"); },
                  Ending::NoTracker,
                  {},
                  {std::u16string(msg::kUsbConnectFailure)}},
        // The window says nothing of a silent tracker; the outcome names both steps.
        EraseCase{"Silent",
                  [](test::SimRig& r) { NoReplyTo(r, -1); },
                  Ending::NoReply,
                  {{Why::NoReply, "the log erase"}, {Why::NoReply, "the wait for the log erase"}},
                  {}},
        EraseCase{"NoReplyToTheWait",
                  [](test::SimRig& r) { NoReplyTo(r, 1); },
                  Ending::NoReply,
                  {{Why::NoReply, "the wait for the log erase"}},
                  {}},
        EraseCase{"CannotOpenForWriting",
                  [](test::SimRig& r) { r.backend.FailOpen("sim/tracker0", HidAccess::Write); },
                  Ending::CannotOpen,
                  {},
                  {}}),
    test::RowName{});

}  // namespace
}  // namespace quarnel
