// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// A HID device opened for transfers through hidapi's device calls.
#include <hidapi.h>

#include <optional>

#include "device/hid_device_file.h"
#include "device/hidapi_library.h"
#include "device/read_ahead.h"

namespace quarnel {

namespace {

// Owns the hid_device from Open and closes it under the library lock.
class HidapiFile final : public HidDeviceFile {
public:
    explicit HidapiFile(hid_device* device) : m_device(device) {}
    ~HidapiFile() override {
        auto lock = HidapiLibrary::Lock();
        hid_close(m_device);
    }
    HidapiFile(const HidapiFile&) = delete;
    HidapiFile& operator=(const HidapiFile&) = delete;

    int Write(const uint8_t* data, size_t size) override { return hid_write(m_device, data, size); }

    int Read(uint8_t* data, size_t size, int timeoutMs) override {
        // Before StartReading, a read goes straight to the device. After it, the read goes through
        // ReadAhead, which reads with ReadNow.
        return m_ahead ? m_ahead->Read(data, size, timeoutMs) : ReadNow(data, size, timeoutMs);
    }

    void StartReading() override {
        // Only the first call starts the read-ahead; later calls change nothing.
        if (!m_ahead) {
            m_ahead.emplace([this](uint8_t* data, size_t size, int timeoutMs) {
                return ReadNow(data, size, timeoutMs);
            });
            m_ahead->Start();
        }
    }

private:
    // hid_read_timeout gives the report's size, 0 when nothing came in time, or -1 on failure.
    int ReadNow(uint8_t* data, size_t size, int timeoutMs) {
        return hid_read_timeout(m_device, data, size, timeoutMs);
    }

    hid_device* m_device;
    std::optional<ReadAhead> m_ahead;
};

}  // namespace

std::unique_ptr<HidDeviceFile> HidDeviceFile::Open(const std::string& path) {
    hid_device* device = nullptr;
    {
        // hid_open_path records its errors in hidapi's one global string.
        auto lock = HidapiLibrary::Lock();
        device = hid_open_path(path.c_str());
    }
    // A device that cannot be opened gives nullptr, with no HidapiFile made.
    if (device == nullptr) {
        return nullptr;
    }
    return std::make_unique<HidapiFile>(device);
}

}  // namespace quarnel
