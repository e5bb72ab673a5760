// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sim/sim_fleet.h"

namespace quarnel::sim {

namespace {

// The demonstration tracker's IMEI without its check digit: type 35693803, serial 564380.
constexpr uint64_t kDemoImeiBody = 35693803564380;

// The Luhn check digit that ends an IMEI.
char CheckDigit(const std::string& body) {
    // Walks the digits from the right. The rightmost digit and every second one after it are
    // doubled. For body "12": the '2' doubles to 4 and the '1' stays 1, so the sum is 5 and the
    // check digit is (10 - 5) % 10 = 5.
    int sum = 0;
    for (size_t i = 0; i < body.size(); ++i) {
        int d = body[body.size() - 1 - i] - '0';
        if (i % 2 == 0) {
            d *= 2;
            // A doubled digit above 9 is replaced by the sum of its digits, e.g. 7 doubles to 14,
            // which becomes 5.
            d = d > 9 ? d - 9 : d;
        }
        sum += d;
    }
    // The outer % 10 turns a sum that is already a multiple of ten into the digit 0 instead of 10.
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

}  // namespace

std::string FleetPath(size_t index) {
    return "sim/tracker" + std::to_string(index);
}

std::string DemoImei(size_t index) {
    // Index 0 gives the body unchanged; index k adds k to the serial.
    const std::string body = std::to_string(kDemoImeiBody + index);
    return body + CheckDigit(body);
}

SimState DemoStateOf(size_t index) {
    SimState state = DemoState();
    const std::string imei = DemoImei(index);
    // Item (0, 0) is replaced by the IMEI's characters, one byte each with no terminator.
    state.items[{0, 0}] = std::vector<uint8_t>(imei.begin(), imei.end());
    return state;
}

FleetSetup DemoFleet(size_t count, bool inTurn) {
    FleetSetup fleet;
    for (size_t k = 0; k < count; ++k) {
        FleetTracker t;
        t.path = FleetPath(k);
        t.state = DemoStateOf(k);
        if (inTurn) {
            // For k = 0 the span is 1000 to 4000 ms; for k = 1 it is 3000 to 6000 ms.
            t.plugged.push_back(PlugSpan{1000 + 2000 * k, 4000 + 2000 * k});
        }
        fleet.trackers.push_back(std::move(t));
    }
    return fleet;
}

SimFleet::SimFleet(FleetSetup setup, bool realTime) : m_setup(std::move(setup)) {
    if (!realTime) {
        m_virtual = std::make_unique<VirtualClock>();
    }
    // On the real clock the backend gets a null clock pointer.
    m_backend = std::make_unique<SimBackend>(m_virtual.get(), true);
    for (const FleetTracker& t : m_setup.trackers) {
        // Each tracker sits behind a unique_ptr, so the reference handed to AddTracker stays valid
        // as the vector grows.
        m_trackers.push_back(std::make_unique<SimTracker>(t.state));
        m_backend->AddTracker(*m_trackers.back(), t.path);
        // With no spans the tracker stays plugged from the start. On the real clock spans are
        // ignored because there is nothing to run their timers.
        if (t.plugged.empty() || !m_virtual) {
            continue;
        }
        SimBackend* backend = m_backend.get();
        const std::string path = t.path;
        // A first span that starts after 0 means the tracker begins unplugged and appears at atMs.
        if (t.plugged.front().atMs > 0) {
            backend->Unplug(path);
        }
        for (const PlugSpan& span : t.plugged) {
            if (span.atMs > 0) {
                // Times go to the clock in its own units, a thousand per millisecond: 1000 ms
                // becomes 1000000. A span at 0 needs no replug.
                m_virtual->At(span.atMs * 1000, [backend, path] { backend->Replug(path); });
            }
            // A span without an end leaves the tracker plugged in for good.
            if (span.untilMs) {
                m_virtual->At(*span.untilMs * 1000, [backend, path] { backend->Unplug(path); });
            }
        }
    }
}

// Members are destroyed in reverse declaration order: the backend first, then the trackers and the
// virtual clock it refers to.
SimFleet::~SimFleet() = default;

FleetSetup SimFleet::Current() {
    FleetSetup now = m_setup;
    for (size_t i = 0; i < m_trackers.size(); ++i) {
        // Index i matches because m_trackers was built in the order of m_setup.trackers. Paths and
        // spans are kept as set up.
        now.trackers[i].state = m_trackers[i]->State();
    }
    return now;
}

bool SimFleet::PlugEventsPending() {
    // The real clock has no timers, so this is always false there.
    return m_virtual && m_virtual->TimersPending();
}

}  // namespace quarnel::sim
