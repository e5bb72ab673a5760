// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "form/outcome_table.h"

#include <algorithm>
#include <array>

#include "form/messages.h"
#include "form/utf8.h"

namespace quarnel {

namespace {

using C = Command;
using E = Ending;

// The exit statuses of docs/quarnelctl.md that outcomes lead to.
constexpr int kSuccess = 0;
// Busy, Cancelled and any command and ending pair without a row (kUnlisted) all share this status,
// so it alone does not tell them apart.
constexpr int kUnexpected = 1;
constexpr int kNoTracker = 3;
constexpr int kProfileRefused = 5;
constexpr int kStoppedAnswering = 6;
constexpr int kCannotOpenTracker = 9;

constexpr std::string_view kBusyWords = "the tracker is busy with another command";
// The USB IDs in these words repeat kTrackerVendorId and kTrackerProductId of hid_io.h in hex, so
// the two must change together.
constexpr std::string_view kNoTrackerWords =
    "USB CONNECT FAILURE: no tracker (USB 051a:511b) was found";
constexpr std::string_view kCannotOpenWords = "cannot be opened for";
constexpr std::string_view kStoppedWords = "the tracker stopped answering";
constexpr std::string_view kRefusedWords = "values that cannot be sent whole";
constexpr std::string_view kCancelledWords = "the command was cancelled";

// Get and Set Parameter go on past a missing reply and end as if nothing happened, so
// the window says "finished" for every ending that reached the end; Set Default's own
// part speaks only when no tracker is found, its two reads speak for themselves.
constexpr std::array kTable{
    OutcomeRow{C::GetParameter, E::Finished, msg::kGetFinish, kSuccess, ""},
    OutcomeRow{C::GetParameter, E::Busy, msg::kTrackerBusy, kUnexpected, kBusyWords},
    OutcomeRow{C::GetParameter, E::NoTracker, msg::kUsbConnectFailure, kNoTracker, kNoTrackerWords},
    OutcomeRow{C::GetParameter, E::CannotOpen, msg::kGetFinish, kCannotOpenTracker,
               kCannotOpenWords},
    OutcomeRow{C::GetParameter, E::NoReply, msg::kGetFinish, kStoppedAnswering, kStoppedWords},
    OutcomeRow{C::GetParameter, E::WentAway, msg::kGetFinish, kStoppedAnswering, kStoppedWords},

    OutcomeRow{C::SetParameter, E::Finished, msg::kSetFinish, kSuccess, ""},
    OutcomeRow{C::SetParameter, E::Busy, msg::kTrackerBusy, kUnexpected, kBusyWords},
    OutcomeRow{C::SetParameter, E::Refused, kFromOutcome, kProfileRefused, kRefusedWords},
    OutcomeRow{C::SetParameter, E::NoTracker, msg::kUsbConnectFailure, kNoTracker, kNoTrackerWords},
    OutcomeRow{C::SetParameter, E::CannotOpen, msg::kSetFinish, kCannotOpenTracker,
               kCannotOpenWords},
    OutcomeRow{C::SetParameter, E::NoReply, msg::kSetFinish, kStoppedAnswering, kStoppedWords},
    OutcomeRow{C::SetParameter, E::WentAway, msg::kSetFinish, kStoppedAnswering, kStoppedWords},

    OutcomeRow{C::SetDefault, E::Finished, u"", kSuccess, ""},
    OutcomeRow{C::SetDefault, E::Busy, msg::kTrackerBusy, kUnexpected, kBusyWords},
    OutcomeRow{C::SetDefault, E::NoTracker, msg::kUsbConnectFailure, kNoTracker, kNoTrackerWords},
    OutcomeRow{C::SetDefault, E::CannotOpen, u"", kCannotOpenTracker, kCannotOpenWords},
    OutcomeRow{C::SetDefault, E::NoReply, u"", kStoppedAnswering, kStoppedWords},
    OutcomeRow{C::SetDefault, E::WentAway, u"", kStoppedAnswering, kStoppedWords},

    // The erase says nothing but that no tracker was found; the timer gives its button back.
    OutcomeRow{C::LogErase, E::Finished, u"", kSuccess, ""},
    OutcomeRow{C::LogErase, E::NoTracker, msg::kUsbConnectFailure, kNoTracker, kNoTrackerWords},
    OutcomeRow{C::LogErase, E::CannotOpen, u"", kCannotOpenTracker, kCannotOpenWords},
    OutcomeRow{C::LogErase, E::NoReply, u"", kStoppedAnswering, kStoppedWords},
    OutcomeRow{C::LogErase, E::WentAway, u"", kStoppedAnswering, kStoppedWords},
    OutcomeRow{C::LogErase, E::Cancelled, u"", kUnexpected, kCancelledWords},
};

// A command that can never end a way its row is missing for (Get Parameter refuses
// nothing) still gets a row: the catch-all says an error nothing else describes.
constexpr OutcomeRow kUnlisted{C::GetParameter, E::Finished, u"", kUnexpected,
                               "the command ended in a way it cannot end"};

}  // namespace

// Every row in declaration order; kUnlisted is not among them.
std::span<const OutcomeRow> OutcomeTable() {
    return kTable;
}

const OutcomeRow& RowOf(const CommandOutcome& outcome) {
    // A linear search on the command and ending pair. Each pair appears at most once in kTable, so
    // the first match is the only one. A pair with no row, such as Get Parameter with Refused,
    // falls to kUnlisted, whose own command and ending fields do not describe the outcome.
    const auto row = std::find_if(kTable.begin(), kTable.end(), [&](const OutcomeRow& r) {
        return r.command == outcome.command && r.ending == outcome.ending;
    });
    return row != kTable.end() ? *row : kUnlisted;
}

std::optional<std::u16string> WindowMessage(const CommandOutcome& outcome) {
    const OutcomeRow& row = RowOf(outcome);
    // Only the Set Parameter Refused row carries kFromOutcome, so its message is the outcome's own
    // refusal lines rather than a fixed text.
    if (row.windowMessage == kFromOutcome) {
        return outcome.refusal;
    }
    // An empty message leaves the window silent, as for a Set Default that finished or a Log Erase
    // that got no reply; ShowOutcome then shows nothing.
    if (row.windowMessage.empty()) {
        return std::nullopt;
    }
    return std::u16string(row.windowMessage);
}

void ShowOutcome(UiServices& ui, const CommandOutcome& outcome) {
    if (std::optional<std::u16string> message = WindowMessage(outcome)) {
        ui.ShowMessage(*message);
    }
}

// Taken from the same row as the window message: Set Parameter with Refused gives 5, and Log Erase
// with Cancelled gives 1.
int ExitStatusOf(const CommandOutcome& outcome) {
    return RowOf(outcome).exitStatus;
}

std::string UnansweredWords(const Unanswered& u) {
    // The what text completes the sentence: NoReply with "the reading of APN" gives "no reply to
    // the reading of APN".
    switch (u.why) {
        case Unanswered::Why::NoReply:
            return "no reply to " + u.what;
        case Unanswered::Why::NotTaken:
            return "the tracker did not take " + u.what;
        case Unanswered::Why::WentAway:
            return "the tracker went away during " + u.what;
    }
    // Reached only for a Why value outside the three enumerators; the bare what is returned.
    return u.what;
}

std::string OutcomeWords(const CommandOutcome& outcome) {
    const OutcomeRow& row = RowOf(outcome);
    const std::string words(row.words);
    switch (outcome.ending) {
        case E::Finished:
        case E::Busy:
        case E::NoTracker:
        case E::Cancelled:
            return words;
        case E::CannotOpen:
            // The path and the refused direction come from the outcome, giving for example "the
            // tracker at <path> cannot be opened for writing".
            return "the tracker at " + outcome.trackerPath + " " + words + " " +
                   outcome.refusedAccess;
        case E::NoReply:
        case E::WentAway:
            // The first unanswered command is the one that set the ending in NoteUnanswered,
            // giving for example "the tracker stopped answering: no reply to the reading of APN";
            // with none noted, the words stand alone.
            return outcome.unanswered.empty()
                       ? words
                       : words + ": " + UnansweredWords(outcome.unanswered.front());
        case E::Refused:
            // The refusal is UTF-16; EncodeUtf8 turns it into UTF-8 to match the other words, with
            // one line for each value that cannot travel.
            return "the tracker's form holds " + words + ": " + EncodeUtf8(outcome.refusal);
    }
    // Reached only for an ending outside the enumerators.
    return words;
}

}  // namespace quarnel
