// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "device/hid_backend.h"

namespace quarnel::wine {

// The test's end of the agent protocol (agent_protocol.h): a HidBackend whose every
// operation the HID agent performs with its own backend, so that a test on Linux can run
// the Windows build's HID path under Wine as if it were in-process. POSIX only.
//
// The channels keep the backend contract: a set cancel event ends the agent's wait (the
// cancel is passed on while the transfer runs), and a transfer that timed out or was
// cancelled never writes into the caller's buffer later (the agent's own backend keeps
// that promise; the answer is copied only when it arrives). Requests go one at a time, so
// a transfer on one channel waits while one on another channel runs.
class RemoteHidBackend final : public HidBackend {
public:
    // Requests are written to `toAgent` and answers read from `fromAgent`; the descriptors
    // stay the caller's.
    RemoteHidBackend(int toAgent, int fromAgent);
    ~RemoteHidBackend() override;
    RemoteHidBackend(const RemoteHidBackend&) = delete;
    RemoteHidBackend& operator=(const RemoteHidBackend&) = delete;

    std::vector<std::string> EnumerateInterfaces() override;
    std::unique_ptr<HidChannel> Open(const std::string& path, HidAccess access) override;

    // How long the agent's last enumeration took, by its own clock.
    std::chrono::milliseconds LastEnumeration() const { return m_lastEnumeration; }

    // Waits until the agent enumerates exactly `count` trackers, at most `limit`; how long
    // that took by the agent's clock, or nothing.
    std::optional<std::chrono::milliseconds> WaitForTrackers(size_t count,
                                                             std::chrono::milliseconds limit);
    // The agent times `n` item reads in a row on the first tracker it finds: seconds per
    // transaction, or nothing when one got no reply.
    std::optional<double> TimeTransactions(int64_t n);
    // The agent times one Get Parameter on an in-memory form: seconds, or nothing.
    std::optional<double> TimeGetParameter();

    // Asks the agent to end. False when it did not say yes.
    bool Quit();
    // False once the agent has gone quiet, ended or broken the protocol: every call then
    // fails at once.
    bool Alive() const { return m_alive; }

    // Sends "cancel <channel> <serial>", which has no answer. False when the agent is gone.
    bool Cancel(uint64_t channel, uint64_t serial);

    // Sends one request and waits for its answer's words, at most `limit`; empty when the
    // agent is gone or answers "error". While it waits, a set `cancel` sends
    // "cancel <channel> <serial>" once.
    std::vector<std::string> Call(const std::string& request, std::chrono::milliseconds limit,
                                  CancelEvent* cancel = nullptr, uint64_t channel = 0,
                                  uint64_t serial = 0);

private:
    class Channel;

    bool Send(const std::string& line);
    // The next answer line, at most until `deadline`; the cancel as in Call.
    std::optional<std::string> Receive(std::chrono::steady_clock::time_point deadline,
                                       CancelEvent* cancel, uint64_t channel, uint64_t serial);

    int m_toAgent;
    int m_fromAgent;
    bool m_alive = true;
    std::string m_pending;  // bytes read past the last answer line
    std::mutex m_mutex;     // one request at a time
    uint64_t m_nextChannel = 1;
    uint64_t m_nextSerial = 1;
    std::chrono::milliseconds m_lastEnumeration{0};
};

}  // namespace quarnel::wine
