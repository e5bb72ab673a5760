// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace quarnel {

// One HID device opened for transfers, as the hidapi backend uses it once enumeration has
// found the device. The build picks the platform's flavour: on Linux the hidraw node
// itself, elsewhere hidapi's device calls.
//
// Linux opens the node itself because hidapi 0.13's hid_open_path frees its device and
// then writes its error into it when the node opens but is no hidraw device, which is what
// a tracker unplugged between the open and the check looks like: the process died at an
// unplug. Transfers there are what hidapi's are, a poll and a read or write on the node.
class HidDeviceFile {
public:
    virtual ~HidDeviceFile() = default;  // closes the device

    // The device at `path` (as enumeration gave it), checked to be a HID device; nullptr
    // when it cannot be opened or is none.
    static std::unique_ptr<HidDeviceFile> Open(const std::string& path);

    // Writes `size` bytes, report ID first; the bytes the device took, or a negative value
    // on failure. Blocks for as long as the device does.
    virtual int Write(const uint8_t* data, size_t size) = 0;

    // Reads one input report into `data` (at most `size` bytes, without the report ID of
    // an unnumbered report), waiting at most `timeoutMs`: its size, 0 when none came in
    // time, or a negative value on failure (the device gone). A signal that cuts the wait
    // short counts as no report yet.
    virtual int Read(uint8_t* data, size_t size, int timeoutMs) = 0;

    // From now on, where a read is a request the driver completes (Windows), keeps one
    // waiting between the calls of Read (read_ahead.h says why). For a handle that reads,
    // called on the thread that reads it: Windows cancels a thread's requests as it ends.
    virtual void StartReading() {}
};

}  // namespace quarnel
