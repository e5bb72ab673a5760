// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarnel {

// The commands that end in an outcome.
enum class Command { GetParameter, SetParameter, SetDefault, LogErase };

// How a command ended. Everything but Finished is a way it fell short.
enum class Ending {
    Finished,    // it ran to its end and every command got its reply
    Busy,        // a background task held the tracker; nothing was sent
    Refused,     // a value could not travel whole; nothing was sent
    NoTracker,   // no tracker was found
    CannotOpen,  // a tracker was found, but it could not be opened for `refusedAccess`
    NoReply,     // the first command without an answer got no reply in time
    WentAway,    // the first one was not taken, or the tracker failed while it waited
    Cancelled,   // told to stop (the window closed) before it was done
};

// One command of the exchange that got no answer, and why.
struct Unanswered {
    enum class Why { NoReply, NotTaken, WentAway };
    Why why = Why::NoReply;
    std::string what;  // "the reading of APN", "the writing of SCU Phone number 3"

    bool operator==(const Unanswered&) const = default;
};

// What a command did and how it ended, as data: the window shows its message from this,
// quarnelctl its exit status and words, the record its row (see outcome_table.h).
struct CommandOutcome {
    CommandOutcome() = default;
    explicit CommandOutcome(Command which) : command(which) {}

    Command command = Command::GetParameter;
    Ending ending = Ending::Finished;
    // Where the tracker was found, when it was.
    std::string trackerPath;
    // CannotOpen: "reading" or "writing".
    std::string refusedAccess;
    // Every command that got no answer, in the order they were sent. Get and Set Parameter
    // go on past them, as the window must; the first one decides the ending.
    std::vector<Unanswered> unanswered;
    // Refused: one line for each value that cannot travel, as the window shows them.
    std::u16string refusal;
    // Items whose every transaction was answered.
    uint32_t itemsRead = 0;
    uint32_t itemsWritten = 0;

    bool Succeeded() const { return ending == Ending::Finished; }

    // Notes a transaction without an answer; the first one sets the ending, unless the
    // command has already ended another way.
    void NoteUnanswered(Unanswered::Why why, std::string what);
    // Joins the outcome of a command run inside this one (Set Default's reads): its ending
    // unless this one has already fallen short, or it found the tracker gone.
    void Include(const CommandOutcome& inner);
};

}  // namespace quarnel
