// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "device/hid_backend.h"

namespace quarnel {

// Keeps a read request waiting at the HID driver between the reads of one handle, where a
// read is a request that the driver completes when a report comes in (Windows' overlapped
// reads, which hidapi's Windows backend leaves waiting when its own wait ends empty).
//
// Why: Wine's HID class driver takes a new read request in two steps: it looks into the
// handle's queue of reports and, finding it empty, puts the request on the handle's list
// of waiting requests. A report that comes in between those steps goes into the queue,
// where no waiting request is there to take it, and stays until the next report comes. The
// tracker answers each command once, so its answer stayed there until the command timed
// out: under Wine, now and then, a command failed as if the tracker had not answered. A
// request started as soon as the last report was read, before the next command goes out,
// is already waiting when the answer comes.
//
// - A report that the driver hands over as the request starts is kept, and the next Read
//   returns it.
// - A failure seen as the request starts (the device gone) is the next Read's: nothing is
//   lost, and nothing is told before the caller reads.
class ReadAhead {
public:
    // Reads one report as HidDeviceFile::Read does; a time-out of 0 only starts a request
    // (and returns a report or a failure only if the driver has one at once).
    using ReadFn = std::function<int(uint8_t* data, size_t size, int timeoutMs)>;

    explicit ReadAhead(ReadFn read);

    // Starts the next request, unless a report or failure is already kept.
    void Start();

    // As HidDeviceFile::Read: a kept report or failure first; after a report, the next
    // request is started before this returns.
    int Read(uint8_t* data, size_t size, int timeoutMs);

private:
    ReadFn m_read;
    std::array<uint8_t, kReportSize> m_kept{};
    int m_keptResult = 0;  // 0 nothing kept, more a kept report's size, less a failure
};

}  // namespace quarnel
