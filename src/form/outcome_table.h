// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "form/command_outcome.h"
#include "form/ui_services.h"

namespace quarnel {

// The one place where an outcome becomes words. Nothing else reads or compares message
// texts: the window shows WindowMessage, quarnelctl exits with ExitStatusOf and prints
// OutcomeWords, and the record keeps those words.

// One ending of one command.
struct OutcomeRow {
    Command command;
    Ending ending;
    // What the window shows, at the moment the command reaches this ending; empty when
    // it shows nothing, kFromOutcome when the outcome carries the lines (a refusal).
    std::u16string_view windowMessage;
    // quarnelctl's exit status (the numbers documented in docs/quarnelctl.md).
    int exitStatus;
    // quarnelctl's words, before the outcome's details.
    std::string_view words;
};

inline constexpr std::u16string_view kFromOutcome = u"\x1f";

std::span<const OutcomeRow> OutcomeTable();
const OutcomeRow& RowOf(const CommandOutcome& outcome);

// The message the window shows for `outcome`; nothing when it shows none.
std::optional<std::u16string> WindowMessage(const CommandOutcome& outcome);
// Shows that message, if there is one.
void ShowOutcome(UiServices& ui, const CommandOutcome& outcome);

int ExitStatusOf(const CommandOutcome& outcome);
// quarnelctl's line for an outcome that fell short: "the tracker stopped answering: no
// reply to the reading of APN". Empty for a finished command.
std::string OutcomeWords(const CommandOutcome& outcome);
// What went wrong with one unanswered command: "no reply to the reading of APN".
std::string UnansweredWords(const Unanswered& u);

}  // namespace quarnel
