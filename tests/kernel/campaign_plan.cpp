// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "kernel/campaign_plan.h"

#include <algorithm>
#include <random>

namespace quarnel::test {

const char* CommandName(CampaignCommand command) {
    static const char* const kNames[kCampaignCommands] = {
        "get",      "set",   "default", "log-csv", "log-gpx", "log-kml",
        "log-html", "erase", "update",  "set-all", "station"};
    return kNames[static_cast<int>(command)];
}

const char* FaultName(CampaignFault fault) {
    static const char* const kNames[kCampaignFaults] = {"unplug", "replug", "silent", "late",
                                                        "killed"};
    return kNames[static_cast<int>(fault)];
}

Trial PlanTrial(uint64_t seed, uint64_t number, const ReportCounts& counts) {
    // A generator of the trial's own, so a trial is the same whichever trials ran before.
    std::seed_seq seq{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32),
                      static_cast<uint32_t>(number), static_cast<uint32_t>(number >> 32)};
    std::mt19937_64 pick(seq);
    auto uniform = [&](uint64_t low, uint64_t high) {
        return std::uniform_int_distribution<uint64_t>(low, high)(pick);
    };
    Trial t;
    t.number = number;
    t.command = static_cast<CampaignCommand>(uniform(0, kCampaignCommands - 1));
    t.fault = static_cast<CampaignFault>(uniform(0, kCampaignFaults - 1));
    t.reports = counts.of[static_cast<int>(t.command)];
    // The first and the last report are where the edges are: each gets a tenth of the
    // trials, the rest spread evenly.
    const uint64_t where = uniform(0, 9);
    t.moment = where == 0 ? 1 : where == 1 ? t.reports : uniform(1, t.reports);
    t.replugMs = static_cast<uint32_t>(uniform(100, 3000));
    // Late answers stay clear of the 2000 ms reply time-out, which a real bus under a
    // loaded machine blurs by some hundred milliseconds.
    t.lateMs = static_cast<uint32_t>(uniform(0, 1) == 0 ? uniform(100, 1500) : uniform(2600, 4000));
    t.lateOnce = uniform(0, 1) == 0;
    // Every answer late but in time adds up over a long exchange (a log of hundreds of
    // reports): kept to some 20 s in all, so a trial costs seconds, not minutes.
    if (!t.lateOnce && t.lateMs < 2000) {
        const uint64_t answers = t.reports - t.moment + 1;
        t.lateMs = static_cast<uint32_t>(std::clamp<uint64_t>(20000 / answers, 20, t.lateMs));
    }
    t.faulted = uniform(0, 3);
    t.oldFile = uniform(0, 1) == 0;
    return t;
}

std::string Describe(const Trial& t) {
    std::string text = std::string(CommandName(t.command)) + ", " + FaultName(t.fault);
    switch (t.fault) {
        case CampaignFault::Replug:
            text += " for " + std::to_string(t.replugMs) + " ms";
            break;
        case CampaignFault::Late:
            text += " " + std::to_string(t.lateMs) + " ms (" +
                    (t.lateOnce ? "one answer" : "every answer") + ")";
            break;
        default:
            break;
    }
    text += " at report " + std::to_string(t.moment) + " of " + std::to_string(t.reports);
    if (t.command == CampaignCommand::SetAll) {
        text += " of tracker " + std::to_string(t.faulted);
    }
    if (t.command == CampaignCommand::Get && t.oldFile) {
        text += ", over an older profile";
    }
    return text;
}

}  // namespace quarnel::test
