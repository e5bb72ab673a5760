// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The work the benchmarks time on every path to a tracker (in-process, the real kernel's
// hidraw node, Windows programs under Wine): item reads in a row, and one Get Parameter on
// an in-memory form. Link quarnel_device and quarnel_params.

#include <chrono>
#include <cstdint>
#include <functional>

#include "device/hid_cmd.h"
#include "form/command_context.h"
#include "params/param_commands.h"
#include "params/param_state.h"
#include "support/item_read.h"
#include "support/memory_form.h"
#include "support/recording_ui.h"

namespace quarnel::test {

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds per transaction for `n` reads of item 8 on the tracker found over `link`; -1
// when none was found or a transaction got no reply. `afterEach` (may be empty) is called
// with the number done so far.
inline double TimeItemReads(DeviceLink link, int64_t n,
                            const std::function<void(int64_t done)>& afterEach = {}) {
    CHidCmd cmd(link);
    if (cmd.m_io.Open() != 1 || n <= 0) {
        return -1;
    }
    PutItemRead(link.areas, 8);
    const auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < n; ++i) {
        if (!Transact(cmd, kReadPolicy)) {
            return -1;
        }
        if (afterEach) {
            afterEach(i + 1);
        }
    }
    return SecondsSince(start) / static_cast<double>(n);
}

// A command's surroundings without a window: an in-memory form and recorded messages.
struct CommandRig {
    explicit CommandRig(DeviceLink deviceLink) : link(deviceLink) { form.AddModeItems(); }
    CommandContext Context() { return {link, form, ui}; }

    DeviceLink link;
    MemoryForm form;
    RecordingUi ui;
    ParamState params;
};

// Seconds for one Get Parameter over `link`; -1 when it did not end with "GET FINISH"
// alone (a missing tracker ends with "USB CONNECT FAILURE").
inline double TimeGetParameter(DeviceLink link) {
    CommandRig rig(link);
    CommandContext ctx = rig.Context();
    const auto start = std::chrono::steady_clock::now();
    GetParameter(ctx, rig.params);
    const double took = SecondsSince(start);
    const auto messages = rig.ui.Messages();
    return messages.size() == 1 && messages.front() == u"GET FINISH" ? took : -1;
}

}  // namespace quarnel::test
