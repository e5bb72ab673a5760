// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/outcome_json.h"

#include <nlohmann/json.hpp>

#include "form/outcome_table.h"

namespace quarnel::cli {

namespace {

using Json = nlohmann::ordered_json;

// The int is cast to ExitStatus. A value that is no enumerator, and the four statuses listed below
// with no case of their own, all fall through to "failed".
std::string_view StatusName(int status) {
    switch (static_cast<ExitStatus>(status)) {
        case ExitStatus::Success:
            return "finished";
        case ExitStatus::NoTracker:
            return "no-tracker";
        case ExitStatus::FileError:
            return "file-failed";
        case ExitStatus::ProfileRefused:
            return "refused";
        case ExitStatus::StoppedAnswering:
            return "stopped-answering";
        case ExitStatus::DigestMismatch:
            return "digest-mismatch";
        case ExitStatus::ReadBackDiffers:
            return "read-back-differs";
        case ExitStatus::CannotOpenTracker:
            return "cannot-open";
        case ExitStatus::ValuesDiffer:
            return "values-differ";
        case ExitStatus::Unexpected:
        case ExitStatus::Usage:
        case ExitStatus::SomeFailed:
        case ExitStatus::ChooseTracker:
            break;
    }
    return "failed";
}

// As in StatusName, an ending outside the listed ones yields "failed".
std::string_view EndingName(Ending ending) {
    switch (ending) {
        case Ending::Finished:
            return "finished";
        case Ending::Busy:
            return "busy";
        case Ending::Refused:
            return "refused";
        case Ending::NoTracker:
            return "no-tracker";
        case Ending::CannotOpen:
            return "cannot-open";
        case Ending::NoReply:
            return "no-reply";
        case Ending::WentAway:
            return "went-away";
        case Ending::Cancelled:
            return "cancelled";
    }
    return "failed";
}

// An unlisted reason falls back to "no-reply", not to "failed" as the other names do.
std::string_view WhyName(Unanswered::Why why) {
    switch (why) {
        case Unanswered::Why::NoReply:
            return "no-reply";
        case Unanswered::Why::NotTaken:
            return "not-taken";
        case Unanswered::Why::WentAway:
            return "went-away";
    }
    return "no-reply";
}

// Any command not listed is named just "command".
std::string_view CommandName(Command command) {
    switch (command) {
        case Command::GetParameter:
            return "get-parameter";
        case Command::SetParameter:
            return "set-parameter";
        case Command::SetDefault:
            return "set-default";
        case Command::LogErase:
            return "log-erase";
    }
    return "command";
}

// Empty text becomes JSON null, so scripts see null rather than "" for an unknown path, IMEI,
// firmware or message.
Json OrNull(const std::string& text) {
    return text.empty() ? Json(nullptr) : Json(text);
}

}  // namespace

std::string_view OutcomeName(const TrackerOutcome& tracker) {
    // A command that fell short ends the run, so it is the last one.
    if (!tracker.commands.empty()) {
        const CommandOutcome& last = tracker.commands.back();
        // The command's ending is used only when that command failed and its status is the
        // tracker's own. If the tracker's status is FileError while the last command finished, the
        // answer is "file-failed".
        if (!last.Succeeded() && ExitStatusOf(last) == tracker.status) {
            return EndingName(last.ending);
        }
    }
    return StatusName(tracker.status);
}

// ordered_json keeps insertion order. The keys come out as tracker, imei, firmware, status,
// outcome, message, commands, then the optional facts, then ms.
std::string TrackerJson(const TrackerOutcome& tracker) {
    Json json;
    json["tracker"] = OrNull(tracker.path);
    // Without an identity, imei and firmware are both null. With one, an empty field is null too.
    json["imei"] = tracker.identity ? OrNull(tracker.identity->imei) : Json(nullptr);
    json["firmware"] = tracker.identity ? OrNull(tracker.identity->firmware) : Json(nullptr);
    // status stays the number, and outcome carries its name.
    json["status"] = tracker.status;
    json["outcome"] = OutcomeName(tracker);
    json["message"] = OrNull(tracker.failure);
    Json commands = Json::array();
    for (const CommandOutcome& c : tracker.commands) {
        Json unanswered = Json::array();
        for (const Unanswered& u : c.unanswered) {
            unanswered.push_back({{"what", u.what}, {"why", WhyName(u.why)}});
        }
        commands.push_back({{"command", CommandName(c.command)},
                            {"ending", EndingName(c.ending)},
                            {"unanswered", std::move(unanswered)},
                            {"items_read", c.itemsRead},
                            {"items_written", c.itemsWritten}});
    }
    json["commands"] = std::move(commands);
    const RunFacts& facts = tracker.facts;
    // Each optional fact appears only when set, so a missing key means the run did not produce it.
    // differences is written whenever compared is set, whatever it holds.
    if (!facts.file.empty()) {
        json["file"] = facts.file;
    }
    if (facts.profile) {
        json["profile"] = *facts.profile;
    }
    if (facts.recordsSaved) {
        json["records_saved"] = *facts.recordsSaved;
    }
    if (facts.compared) {
        json["differences"] = facts.differences;
    }
    json["ms"] = tracker.ms;
    // dump(-1) writes one line with no indentation. ensure_ascii false leaves UTF-8 as it is. The
    // replace handler turns invalid UTF-8 in any string into U+FFFD instead of throwing.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace quarnel::cli
