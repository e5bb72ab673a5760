// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "wine/remote_hid_backend.h"

namespace quarnel::wine {

// The Windows programs under Wine, as the test machine of scripts/kernel-test.sh runs them
// (scripts/lib/guest/wine-checks.sh): QUARNEL_WINE names Wine's loader, QUARNEL_WINDOWS_BIN
// the Windows build's bin folder, and WINEPREFIX the prepared prefix. POSIX only.

// Why the Windows programs cannot run here, or nullptr.
const char* WineSkipReason();

// The command line that runs Windows program `exe` (a file in the Windows build's bin
// folder, "quarnelctl.exe") with `args` under Wine.
std::vector<std::string> WineCommand(const std::string& exe, const std::vector<std::string>& args);

// The processes whose command line holds `text` (a program's name), other than this one.
std::vector<pid_t> ProcessesWith(const std::string& text);

// The HID agent (hid_agent_main.cpp) under Wine, its standard input and output on pipes.
class WineAgent {
public:
    // Starts the agent; its standard error goes to `errorLog`.
    explicit WineAgent(const std::filesystem::path& errorLog);
    ~WineAgent();  // asks it to end; kills it when it does not
    WineAgent(const WineAgent&) = delete;
    WineAgent& operator=(const WineAgent&) = delete;

    // Whether it started and still answers.
    bool Running() const { return m_pid > 0 && m_backend && m_backend->Alive(); }
    RemoteHidBackend& Backend() { return *m_backend; }
    // Ends it; whether it ended by itself.
    bool Stop();

private:
    pid_t m_pid = -1;
    int m_toAgent = -1;
    int m_fromAgent = -1;
    std::unique_ptr<RemoteHidBackend> m_backend;
};

}  // namespace quarnel::wine
