// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "form/command_outcome.h"

namespace quarnel {

void CommandOutcome::NoteUnanswered(Unanswered::Why why, std::string what) {
    if (unanswered.empty() && ending == Ending::Finished) {
        ending = why == Unanswered::Why::NoReply ? Ending::NoReply : Ending::WentAway;
    }
    unanswered.push_back({why, std::move(what)});
}

void CommandOutcome::Include(const CommandOutcome& inner) {
    if (ending == Ending::Finished) {
        ending = inner.ending;
        refusedAccess = inner.refusedAccess;
    }
    if (trackerPath.empty()) {
        trackerPath = inner.trackerPath;
    }
    unanswered.insert(unanswered.end(), inner.unanswered.begin(), inner.unanswered.end());
    itemsRead += inner.itemsRead;
    itemsWritten += inner.itemsWritten;
}

}  // namespace quarnel
