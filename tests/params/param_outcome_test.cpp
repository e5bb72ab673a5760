// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "form/control_ids.h"
#include "form/messages.h"
#include "params/param_catalogue.h"
#include "params/param_commands.h"
#include "params/param_test_support.h"
#include "sim/sim_state.h"
#include "support/row_name.h"

namespace quarnel {

// Failures show what was not answered rather than a byte dump.
void PrintTo(const Unanswered& u, std::ostream* os) {
    *os << static_cast<int>(u.why) << ":" << u.what;
}

namespace {

using test::PrintTo;
using test::SimRig;
using Why = Unanswered::Why;

// Counts the catalogue items with read set; a finished GetParameter should read this many items,
// and SetDefault twice as many.
uint32_t ReadItems() {
    uint32_t n = 0;
    for (const ParamItem& item : Catalogue()) {
        n += item.read ? 1 : 0;
    }
    return n;
}

// Counts the items with written set, the itemsWritten a finished SetParameter should reach.
uint32_t WrittenItems() {
    uint32_t n = 0;
    for (const ParamItem& item : Catalogue()) {
        n += item.written ? 1 : 0;
    }
    return n;
}

// Builds a SimFaults holding this single rule and installs it on the simulated tracker; group, op,
// from and count go into the rule as given, count defaulting to one.
void Fault(SimRig& rig, sim::FaultKind kind, int group, int op, uint64_t from, uint64_t count = 1) {
    sim::FaultRule rule;
    rule.kind = kind;
    rule.group = group;
    rule.op = op;
    rule.from = from;
    rule.count = count;
    sim::SimFaults faults;
    faults.rules.push_back(rule);
    rig.tracker.SetFaults(faults);
}

// One table row: the command to run, a setup applied to the rig first, and the expected ending,
// unanswered commands, refused access text, item count and window messages.
struct OutcomeCase {
    const char* name;
    Command command;
    // Takes a plain function or a lambda, so rows can share Nothing or Unplugged or bring their
    // own fault.
    std::function<void(SimRig&)> arrange;
    Ending ending;
    // Every command that got no answer, in order.
    std::vector<Unanswered> unanswered;
    std::string refusedAccess;
    // How many items went through whole; nullopt: not looked at.
    std::optional<uint32_t> itemsDone;
    std::vector<std::u16string> messages;
};

class ParamOutcome : public testing::TestWithParam<OutcomeCase> {
protected:
    // Each test gets a fresh rig on the demo state, with the mode items added and the demo texts
    // typed into the form, so the commands work against a filled-in window.
    ParamOutcome() : rig(sim::DemoState()) {
        rig.form.AddModeItems();
        for (const auto& [id, text] : test::DemoFormTexts()) {
            rig.form.SetText(id, text);
        }
    }

    CommandOutcome Run(Command command) {
        CommandContext ctx = rig.Context();
        // Every call in one test gets the same ParamState member, as the commands run one after
        // another in the busy test.
        switch (command) {
            case Command::GetParameter:
                return GetParameter(ctx, state);
            case Command::SetParameter:
                return SetParameter(ctx, state);
            case Command::SetDefault:
                return SetDefault(ctx, state);
            case Command::LogErase:
                break;  // not a parameter command
        }
        // LogErase leaves the switch and yields a value-initialized CommandOutcome, which no row
        // here expects.
        return {};
    }

    SimRig rig;
    ParamState state;
};

TEST_P(ParamOutcome, SaysHowTheCommandEndedAndShowsWhatTheWindowAlwaysShowed) {
    const OutcomeCase& c = GetParam();
    // The row's setup runs before the command, so faults, unplugs and form edits are in place for
    // its first transaction.
    c.arrange(rig);
    const CommandOutcome outcome = Run(c.command);
    EXPECT_EQ(outcome.command, c.command);
    EXPECT_EQ(outcome.ending, c.ending);
    EXPECT_EQ(outcome.unanswered, c.unanswered);
    EXPECT_EQ(outcome.refusedAccess, c.refusedAccess);
    // itemsDone is compared with itemsWritten for SetParameter and with itemsRead for the other
    // commands; rows holding nullopt skip the check.
    if (c.itemsDone) {
        EXPECT_EQ(c.command == Command::SetParameter ? outcome.itemsWritten : outcome.itemsRead,
                  *c.itemsDone);
    }
    // Messages are compared as a whole list, so an extra, missing or reordered message fails the
    // row.
    EXPECT_EQ(rig.ui.Messages(), c.messages);
}

const std::u16string kGetFinish(msg::kGetFinish);
const std::u16string kSetFinish(msg::kSetFinish);
const std::u16string kUsb(msg::kUsbConnectFailure);
const std::u16string kBusy(msg::kTrackerBusy);
using K = sim::FaultKind;

// Setup for rows that run against the demo tracker unchanged.
void Nothing(SimRig&) {}
// Takes the simulated tracker off the backend before the command runs, so the command finds no
// tracker at all.
void Unplugged(SimRig& rig) {
    rig.backend.Unplug("sim/tracker0");
}

// For example, GetNoReplyToOneItem expects ReadItems() - 1 items read and still shows the
// get-finish message; SetRefusesAnApnTooLong types 54 characters, one past the 53 its message
// names, and ends Refused with no item written; the CannotOpen rows name the refused access and
// still show the finish message; DefaultWithoutTracker expects the USB message three times, where
// the other rows without a tracker show it once.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParamOutcome,
    testing::Values(
        OutcomeCase{"GetFinished",
                    Command::GetParameter,
                    Nothing,
                    Ending::Finished,
                    {},
                    "",
                    ReadItems(),
                    {kGetFinish}},
        OutcomeCase{"GetWithoutTracker",
                    Command::GetParameter,
                    Unplugged,
                    Ending::NoTracker,
                    {},
                    "",
                    0u,
                    {kUsb}},
        // Reads go on past a silent item, as the window's do, and the window still says
        // it finished.
        OutcomeCase{"GetNoReplyToOneItem",
                    Command::GetParameter,
                    [](SimRig& r) { Fault(r, K::NoReply, 0, 1, 3); },
                    Ending::NoReply,
                    {{Why::NoReply, "the reading of GPRS Interval"}},
                    "",
                    ReadItems() - 1,
                    {kGetFinish}},
        OutcomeCase{"GetNoReplyToTwoPhoneEntries",
                    Command::GetParameter,
                    [](SimRig& r) { Fault(r, K::NoReply, 2, 1, 5, 2); },
                    Ending::NoReply,
                    {{Why::NoReply, "the reading of SCU Phone number 3"},
                     {Why::NoReply, "the reading of SCU Phone number 4"}},
                    "",
                    ReadItems() - 1,
                    {kGetFinish}},
        OutcomeCase{"GetWriteNotTaken",
                    Command::GetParameter,
                    [](SimRig& r) { Fault(r, K::WriteNotAccepted, 1, 1, 2); },
                    Ending::WentAway,
                    {{Why::NotTaken, "the reading of GPRS User"}},
                    "",
                    ReadItems() - 1,
                    {kGetFinish}},
        OutcomeCase{"GetCannotOpenForReading",
                    Command::GetParameter,
                    [](SimRig& r) { r.backend.FailOpen("sim/tracker0", HidAccess::Read); },
                    Ending::CannotOpen,
                    {},
                    "reading",
                    std::nullopt,
                    {kGetFinish}},
        OutcomeCase{"SetFinished",
                    Command::SetParameter,
                    Nothing,
                    Ending::Finished,
                    {},
                    "",
                    WrittenItems(),
                    {kSetFinish}},
        OutcomeCase{"SetNoReplyToTheClosingWrite",
                    Command::SetParameter,
                    [](SimRig& r) { Fault(r, K::NoReply, 0, 2, 1); },
                    Ending::NoReply,
                    {{Why::NoReply, "the writing of SMS Interval"}},
                    "",
                    WrittenItems() - 1,
                    {kSetFinish}},
        OutcomeCase{"SetRefusesAnApnTooLong",
                    Command::SetParameter,
                    [](SimRig& r) { r.form.SetText(ctl::ApnEdit, std::u16string(54, u'a')); },
                    Ending::Refused,
                    {},
                    "",
                    0u,
                    {u"The APN field is too long to send (at most 53 characters)."}},
        OutcomeCase{"SetWithoutTracker",
                    Command::SetParameter,
                    Unplugged,
                    Ending::NoTracker,
                    {},
                    "",
                    0u,
                    {kUsb}},
        OutcomeCase{"SetCannotOpenForWriting",
                    Command::SetParameter,
                    [](SimRig& r) { r.backend.FailOpen("sim/tracker0", HidAccess::Write); },
                    Ending::CannotOpen,
                    {},
                    "writing",
                    std::nullopt,
                    {kSetFinish}},
        OutcomeCase{"DefaultFinished",
                    Command::SetDefault,
                    Nothing,
                    Ending::Finished,
                    {},
                    "",
                    2 * ReadItems(),
                    {kGetFinish}},
        OutcomeCase{"DefaultNoReplyToTheFactoryCommand",
                    Command::SetDefault,
                    [](SimRig& r) { Fault(r, K::NoReply, 0, 2, 1); },
                    Ending::NoReply,
                    {{Why::NoReply, "the factory-default command"}},
                    "",
                    2 * ReadItems(),
                    {kGetFinish}},
        OutcomeCase{"DefaultWithoutTracker",
                    Command::SetDefault,
                    Unplugged,
                    Ending::NoTracker,
                    {},
                    "",
                    0u,
                    {kUsb, kUsb, kUsb}}),
    test::RowName{});

TEST_F(ParamOutcome, AnUnplugOnTheWayEndsInWentAwayAtTheFirstCommandNotTaken) {
    sim::SimFaults faults;
    // The tracker goes away after ten transactions, so exactly ten items are read and every later
    // read is listed as unanswered.
    faults.unplugAfter = 10;
    rig.tracker.SetFaults(faults);
    const CommandOutcome outcome = Run(Command::GetParameter);
    EXPECT_EQ(outcome.ending, Ending::WentAway);
    ASSERT_FALSE(outcome.unanswered.empty());
    // The first entry may give any reason except NoReply.
    EXPECT_NE(outcome.unanswered.front().why, Why::NoReply);
    // Every read after the unplug is listed; the ten before it went through.
    EXPECT_EQ(outcome.unanswered.size(), ReadTransactionCount() - 10);
    EXPECT_EQ(outcome.itemsRead, 10u);
    // trackerPath still names the tracker the command started on.
    EXPECT_EQ(outcome.trackerPath, "sim/tracker0");
}

TEST_F(ParamOutcome, ADefaultUnpluggedOnTheWayEndsWithTheTrackerGone) {
    sim::SimFaults faults;
    faults.unplugAfter = 30;  // the factory command and 29 reads of the first read
    rig.tracker.SetFaults(faults);
    const CommandOutcome outcome = Run(Command::SetDefault);
    // The second read no longer finds it, and says so, as the window always has.
    EXPECT_EQ(outcome.ending, Ending::NoTracker);
    ASSERT_FALSE(outcome.unanswered.empty());
    EXPECT_EQ(outcome.unanswered.front(),
              (Unanswered{Why::NotTaken, "the reading of SCU Phone number 7"}));
    // 29 reads of the first pass went through, so the remaining ReadTransactionCount() - 29 reads
    // of that pass are listed, starting at SCU Phone number 7; the second pass adds none.
    EXPECT_EQ(outcome.unanswered.size(), ReadTransactionCount() - 29);
    // Exactly one USB message: the unanswered reads of the first pass show no message of their
    // own.
    EXPECT_EQ(rig.ui.Messages(), std::vector<std::u16string>{kUsb});
}

TEST_F(ParamOutcome, EachCommandSaysBusyWhileATaskHoldsTheTracker) {
    // The three commands run in turn on the same rig and state.
    for (Command command : {Command::GetParameter, Command::SetParameter, Command::SetDefault}) {
        CommandOutcome outcome;
        // Run is called inside WhileATaskHoldsTheTracker, so each command meets a tracker that is
        // already held.
        test::WhileATaskHoldsTheTracker(rig.areas, [&] { outcome = Run(command); });
        EXPECT_EQ(outcome.ending, Ending::Busy);
        EXPECT_EQ(outcome.command, command);
    }
    // One busy message for each command, in the order they ran.
    EXPECT_EQ(rig.ui.Messages(), (std::vector<std::u16string>{kBusy, kBusy, kBusy}));
    // An empty transcript shows that no command reached the tracker while it was held.
    EXPECT_TRUE(rig.tracker.Transcript().empty());
}

}  // namespace
}  // namespace quarnel
