// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The one table that turns a command's outcome into the window's message and quarnelctl's
// status and words. The commands themselves are tested once for each outcome where they
// live (tests/params), and quarnelctl's commands with their words in cli_commands_test.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cli/exit_status.h"
#include "form/messages.h"
#include "form/outcome_table.h"
#include "support/row_name.h"

namespace quarnel {
namespace {

using test::PrintTo;

using cli::ExitStatus;
using Why = Unanswered::Why;

// Checks the single table that maps a command and the way it ended to three results: the message
// the window shows (or none), quarnelctl's exit status, and the words quarnelctl prints. Outcome
// builds a CommandOutcome with a fixed tracker path so that the cannot-open words can name it;
// Refusal and CannotOpen add the extra field those endings carry. The parameterised rows check
// WindowMessage, ExitStatusOf and OutcomeWords together for each case. A separate test walks
// OutcomeTable itself for duplicate rows, undocumented statuses and missing endings.
int Code(ExitStatus s) {
    return static_cast<int>(s);
}

// The unanswered list defaults to empty, which suits endings that leave nothing unanswered.
// trackerPath is set on every outcome built here because the cannot-open words include it.
CommandOutcome Outcome(Command command, Ending ending, std::vector<Unanswered> unanswered = {}) {
    CommandOutcome o(command);
    o.ending = ending;
    o.unanswered = std::move(unanswered);
    o.trackerPath = "sim/tracker0";
    return o;
}

// One row of expectations. window is nullopt where the window shows no message for that outcome,
// and words is empty for the finished rows.
struct TableCase {
    const char* name;
    CommandOutcome outcome;
    std::optional<std::u16string> window;  // what the window shows
    ExitStatus status;                     // quarnelctl's
    std::string words;                     // and its line
};

class OutcomeTableRow : public testing::TestWithParam<TableCase> {};

TEST_P(OutcomeTableRow, GivesTheWindowsMessageAndQuarnelctlsStatusAndWords) {
    const TableCase& c = GetParam();
    EXPECT_EQ(WindowMessage(c.outcome), c.window);
    EXPECT_EQ(ExitStatusOf(c.outcome), Code(c.status));
    EXPECT_EQ(OutcomeWords(c.outcome), c.words);
}

// u16string copies of the shared messages, used below as the expected window texts.
const std::u16string kGetFinish(msg::kGetFinish);
const std::u16string kSetFinish(msg::kSetFinish);
const std::u16string kUsb(msg::kUsbConnectFailure);

CommandOutcome Refusal() {
    CommandOutcome o = Outcome(Command::SetParameter, Ending::Refused);
    // A refusal carries its own text. The window shows it as it is, and quarnelctl puts it after a
    // fixed lead-in, as the SetRefused row expects.
    o.refusal = u"The APN field is too long to send (at most 53 characters).";
    return o;
}

CommandOutcome CannotOpen(Command command, const char* access) {
    CommandOutcome o = Outcome(command, Ending::CannotOpen);
    // refusedAccess is the word ("reading" or "writing") that ends the cannot-open words.
    o.refusedAccess = access;
    return o;
}

// In these rows, Get and Set keep their finish message in the window through no-reply, went-away
// and cannot-open endings, while quarnelctl's status tells those endings apart. Only NoTracker
// switches the window to the USB failure message. Refused and Busy have window texts of their own.
// Busy and Cancelled have no status of their own and map to Unexpected.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutcomeTableRow,
    testing::Values(
        TableCase{"GetFinished", Outcome(Command::GetParameter, Ending::Finished), kGetFinish,
                  ExitStatus::Success, ""},
        // The window goes on past a missing reply and says it finished; quarnelctl names
        // the first command without an answer.
        TableCase{"GetNoReply",
                  Outcome(Command::GetParameter, Ending::NoReply,
                          {{Why::NoReply, "the reading of APN"},
                           {Why::NoReply, "the reading of GPRS User"}}),
                  kGetFinish, ExitStatus::StoppedAnswering,
                  "the tracker stopped answering: no reply to the reading of APN"},
        TableCase{"GetWriteNotTaken",
                  Outcome(Command::GetParameter, Ending::WentAway,
                          {{Why::NotTaken, "the reading of GPRS User"}}),
                  kGetFinish, ExitStatus::StoppedAnswering,
                  "the tracker stopped answering: the tracker did not take the reading of GPRS "
                  "User"},
        TableCase{"SetTrackerGone",
                  Outcome(Command::SetParameter, Ending::WentAway,
                          {{Why::WentAway, "the writing of APN"}}),
                  kSetFinish, ExitStatus::StoppedAnswering,
                  "the tracker stopped answering: the tracker went away during the writing of "
                  "APN"},
        TableCase{"GetWithoutTracker", Outcome(Command::GetParameter, Ending::NoTracker), kUsb,
                  ExitStatus::NoTracker,
                  "USB CONNECT FAILURE: no tracker (USB 051a:511b) was found"},
        TableCase{"GetCannotOpen", CannotOpen(Command::GetParameter, "reading"), kGetFinish,
                  ExitStatus::CannotOpenTracker,
                  "the tracker at sim/tracker0 cannot be opened for reading"},
        TableCase{"SetCannotOpen", CannotOpen(Command::SetParameter, "writing"), kSetFinish,
                  ExitStatus::CannotOpenTracker,
                  "the tracker at sim/tracker0 cannot be opened for writing"},
        TableCase{"SetRefused", Refusal(),
                  u"The APN field is too long to send (at most 53 characters).",
                  ExitStatus::ProfileRefused,
                  "the tracker's form holds values that cannot be sent whole: The APN field is "
                  "too long to send (at most 53 characters)."},
        TableCase{"SetBusy", Outcome(Command::SetParameter, Ending::Busy),
                  std::u16string(msg::kTrackerBusy), ExitStatus::Unexpected,
                  "the tracker is busy with another command"},
        // Set Default's reads speak for themselves: its own part says only that no tracker
        // was found.
        TableCase{"DefaultFinished", Outcome(Command::SetDefault, Ending::Finished), std::nullopt,
                  ExitStatus::Success, ""},
        TableCase{"DefaultNoReply",
                  Outcome(Command::SetDefault, Ending::NoReply,
                          {{Why::NoReply, "the factory-default command"}}),
                  std::nullopt, ExitStatus::StoppedAnswering,
                  "the tracker stopped answering: no reply to the factory-default command"},
        // The erase speaks only when no tracker is found.
        TableCase{"EraseNoReply",
                  Outcome(Command::LogErase, Ending::NoReply,
                          {{Why::NoReply, "the wait for the log erase"}}),
                  std::nullopt, ExitStatus::StoppedAnswering,
                  "the tracker stopped answering: no reply to the wait for the log erase"},
        TableCase{"EraseCancelled", Outcome(Command::LogErase, Ending::Cancelled), std::nullopt,
                  ExitStatus::Unexpected, "the command was cancelled"},
        TableCase{"DefaultWithoutTracker", Outcome(Command::SetDefault, Ending::NoTracker), kUsb,
                  ExitStatus::NoTracker,
                  "USB CONNECT FAILURE: no tracker (USB 051a:511b) was found"}),
    test::RowName{});

// Walks the real table rather than the rows above. Each (command, ending) pair may appear once,
// and each row's exit status must be one listed by cli::ExitStatuses. Status 0 and empty words
// must both go with Finished and with no other ending.
TEST(OutcomeTable, HoldsOneRowForEachEndingOfEachCommandWithADocumentedStatus) {
    std::set<std::pair<Command, Ending>> seen;
    for (const OutcomeRow& row : OutcomeTable()) {
        EXPECT_TRUE(seen.insert({row.command, row.ending}).second)
            << "two rows for " << static_cast<int>(row.command) << "/"
            << static_cast<int>(row.ending);
        // The list of documented statuses is fetched for each row, and any_of compares the row's
        // integer status against their codes.
        const auto statuses = cli::ExitStatuses();
        EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(), [&](const auto& s) {
            return Code(s.status) == row.exitStatus;
        })) << row.exitStatus;
        EXPECT_EQ(row.exitStatus == 0, row.ending == Ending::Finished);
        EXPECT_EQ(row.words.empty(), row.ending == Ending::Finished);
    }
    // Coverage: Get, Set and Set Default must each have a row for the six shared endings. Set must
    // also have a Refused row. LogErase is checked for its own six endings, which include
    // Cancelled in place of Busy.
    for (Command command : {Command::GetParameter, Command::SetParameter, Command::SetDefault}) {
        for (Ending ending : {Ending::Finished, Ending::Busy, Ending::NoTracker, Ending::CannotOpen,
                              Ending::NoReply, Ending::WentAway}) {
            EXPECT_EQ(seen.count({command, ending}), 1u)
                << static_cast<int>(command) << "/" << static_cast<int>(ending);
        }
    }
    EXPECT_EQ(seen.count({Command::SetParameter, Ending::Refused}), 1u);
    for (Ending ending : {Ending::Finished, Ending::NoTracker, Ending::CannotOpen, Ending::NoReply,
                          Ending::WentAway, Ending::Cancelled}) {
        EXPECT_EQ(seen.count({Command::LogErase, ending}), 1u) << static_cast<int>(ending);
    }
}

}  // namespace
}  // namespace quarnel
