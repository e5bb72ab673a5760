// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The HID agent: the Windows build's hidapi backend, driven line by line over standard
// input and output by a test on the Linux side (agent_protocol.h). Under Wine in the test
// machine it reaches the gadget tracker through Wine's HID driver, as quarnelctl.exe does.
#include <cstdio>

#include "device/clock.h"
#include "device/hidapi_backend.h"
#include "wine/hid_agent.h"

int main() {
    std::unique_ptr<quarnel::HidBackend> backend = quarnel::MakeHidapiBackend();
    quarnel::SteadyClock clock;
    quarnel::wine::HidAgent agent(*backend, clock);
    agent.Serve(stdin, stdout);
    return 0;
}
