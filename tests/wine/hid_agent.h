// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "device/clock.h"
#include "device/hid_backend.h"

namespace quarnel::wine {

// The agent's end of the protocol in agent_protocol.h: it does what each request asks with
// a HidBackend and answers. Built for Windows it is the HID agent that runs under Wine
// (hid_agent_main.cpp); the tests of the protocol run it in-process on the simulated
// tracker.
class HidAgent {
public:
    HidAgent(HidBackend& backend, Clock& clock);
    ~HidAgent();
    HidAgent(const HidAgent&) = delete;
    HidAgent& operator=(const HidAgent&) = delete;

    // Serves the requests read from `in` until "quit" or the end of `in`, answering on
    // `out`. A second thread reads the requests, so that a cancel reaches the transfer it
    // is meant for while that transfer runs.
    void Serve(std::FILE* in, std::FILE* out);

private:
    struct Channel {
        std::unique_ptr<HidChannel> channel;
        CancelEvent cancel;
        uint64_t running = 0;    // serial of the transfer under way, 0 for none
        uint64_t cancelled = 0;  // the highest serial a cancel was asked for
    };

    std::string Answer(const std::vector<std::string>& words);
    void Cancel(const std::vector<std::string>& words);

    std::string Enumerate();
    std::string Open(const std::vector<std::string>& words);
    std::string Attributes(const std::vector<std::string>& words);
    std::string Transfer(const std::vector<std::string>& words, bool write);
    std::string CancelIo(const std::vector<std::string>& words);
    std::string Close(const std::vector<std::string>& words);
    std::string WaitForTrackers(const std::vector<std::string>& words);
    std::string TimeTransactions(const std::vector<std::string>& words);
    std::string TimeGetParameter();

    // The channel named by words[1], or nullptr.
    Channel* Find(const std::vector<std::string>& words);

    HidBackend& m_backend;
    Clock& m_clock;
    std::mutex m_mutex;  // the channels' cancel bookkeeping; the map itself
    std::map<uint64_t, std::unique_ptr<Channel>> m_channels;
};

}  // namespace quarnel::wine
