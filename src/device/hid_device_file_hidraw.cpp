// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// A Linux hidraw node opened for transfers.
#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "device/hid_device_file.h"

namespace quarnel {

namespace {

class HidrawFile final : public HidDeviceFile {
public:
    explicit HidrawFile(int fd) : m_fd(fd) {}
    ~HidrawFile() override { ::close(m_fd); }
    HidrawFile(const HidrawFile&) = delete;
    HidrawFile& operator=(const HidrawFile&) = delete;

    int Write(const uint8_t* data, size_t size) override {
        ssize_t n;
        do {
            n = ::write(m_fd, data, size);
        } while (n < 0 && errno == EINTR);
        return static_cast<int>(n);
    }

    int Read(uint8_t* data, size_t size, int timeoutMs) override {
        pollfd wait{m_fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, timeoutMs);
        if (ready == 0 || (ready < 0 && errno == EINTR)) {
            return 0;
        }
        // The kernel signals an unplugged device as an error or hang-up on the node.
        if (ready < 0 || (wait.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            return -1;
        }
        const ssize_t n = ::read(m_fd, data, size);
        if (n < 0) {
            return errno == EAGAIN || errno == EINTR ? 0 : -1;
        }
        return static_cast<int>(n);
    }

private:
    int m_fd;
};

}  // namespace

std::unique_ptr<HidDeviceFile> HidDeviceFile::Open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    // Only a hidraw node answers this; a node whose device has just gone answers ENODEV.
    int descriptorSize = 0;
    if (::ioctl(fd, HIDIOCGRDESCSIZE, &descriptorSize) < 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<HidrawFile>(fd);
}

}  // namespace quarnel
