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
    // A tracker that a later part no longer finds has been unplugged: that is the end of
    // it, more than the commands it left unanswered on its way out.
    const bool gone = inner.ending == Ending::NoTracker &&
                      (ending == Ending::NoReply || ending == Ending::WentAway);
    if (ending == Ending::Finished || gone) {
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
