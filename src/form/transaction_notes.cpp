// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "form/transaction_notes.h"

namespace quarnel {

// Records the path whatever happens, but changes the ending only while it is still Finished, so an
// ending set earlier stays. When both handles are missing, the read handle is tested first, so
// refusedAccess says "reading".
void NoteOpened(CommandOutcome& outcome, const CHidIO& io) {
    outcome.trackerPath = io.m_foundPath;
    if (outcome.ending != Ending::Finished) {
        return;
    }
    if (!io.m_hRead || !io.m_hWrite) {
        outcome.ending = Ending::CannotOpen;
        outcome.refusedAccess = !io.m_hRead ? "reading" : "writing";
    }
}

// Each trouble becomes an Unanswered item with the Why of the same name. A CannotOpen outcome gets
// no items, so it keeps its single opening failure instead of one unanswered item per transaction
// that never ran.
bool NoteTransaction(CommandOutcome& outcome, const CHidCmd& cmd, const std::string& what) {
    if (cmd.m_trouble == TransactTrouble::None) {
        return true;
    }
    // Without both handles nothing was exchanged at all: the items say nothing more.
    if (outcome.ending == Ending::CannotOpen) {
        return false;
    }
    switch (cmd.m_trouble) {
        case TransactTrouble::None:
            return true;
        case TransactTrouble::NotTaken:
            outcome.NoteUnanswered(Unanswered::Why::NotTaken, what);
            break;
        case TransactTrouble::WentAway:
            outcome.NoteUnanswered(Unanswered::Why::WentAway, what);
            break;
        case TransactTrouble::NoReply:
            outcome.NoteUnanswered(Unanswered::Why::NoReply, what);
            break;
    }
    return false;
}

}  // namespace quarnel
