// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>

namespace quarnel::test {

// What a trial of the fault campaign runs: quarnelctl's commands on one tracker, `set
// --all` on four, and the provisioning station.
enum class CampaignCommand {
    Get,
    Set,
    Default,
    LogCsv,
    LogGpx,
    LogKml,
    LogHtml,
    Erase,
    Update,
    SetAll,
    Station,
};
inline constexpr int kCampaignCommands = 11;

// What befalls the tracker, at one moment of the command's exchange.
enum class CampaignFault {
    Unplug,  // its gadget unbound from the controller: the cable pulled out
    Replug,  // the same, and bound again 0.1 to 3 s later
    Silent,  // it answers nothing more
    Late,    // its answers come late: within the reply time-out, or after it
    Killed,  // quarnel-usb-tracker killed (SIGKILL): the gadget stays, nobody serves it
};
inline constexpr int kCampaignFaults = 5;

const char* CommandName(CampaignCommand command);
const char* FaultName(CampaignFault fault);

// One trial, worked out from the campaign's seed and the trial's number alone, so that any
// trial can be run again by itself.
struct Trial {
    uint64_t number = 0;  // from 1
    CampaignCommand command = CampaignCommand::Get;
    CampaignFault fault = CampaignFault::Unplug;
    // The command report (from 1, of the faulted tracker's exchange) after which the fault
    // strikes; `reports` is how many the command sends that tracker when nothing goes wrong.
    uint64_t moment = 1;
    uint64_t reports = 1;
    uint32_t replugMs = 0;  // Replug: how long the tracker stays out
    uint32_t lateMs = 0;    // Late: how late each answer comes
    bool lateOnce = false;  // Late: only the answer to `moment`, not every one from it on
    size_t faulted = 0;     // SetAll: which of the four trackers
    bool oldFile = false;   // Get: a profile lies at the output path before
};

// How many command reports each command sends one tracker without a fault.
struct ReportCounts {
    uint64_t of[kCampaignCommands] = {};
};

Trial PlanTrial(uint64_t seed, uint64_t number, const ReportCounts& counts);

// "log-gpx, late 2800 ms (every answer) at report 113 of 241".
std::string Describe(const Trial& trial);

}  // namespace quarnel::test
