// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "kernel/wine_session.h"

#include <filesystem>

#include "kernel/gadget_host.h"

namespace quarnel::test {

const char* WineGadgetSkipReason() {
    // The gadget host's reason wins; Wine's own reason is looked at only when a gadget could be
    // plugged here.
    if (const char* why = GadgetHost::SkipReason()) {
        return why;
    }
    return wine::WineSkipReason();
}

wine::WineAgent& SharedWineAgent() {
    // Built at the first call only, then the same agent is returned to every later caller.
    static wine::WineAgent agent(std::filesystem::temp_directory_path() / "wine-hid-agent.err");
    return agent;
}

}  // namespace quarnel::test
