// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sim/sim_backend.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <limits>

namespace quarnel::sim {

namespace {

// One full-speed USB frame in microseconds.
constexpr uint64_t kFrameUs = 1000;
// Per read handle; Deliver drops the oldest report when a queue is full.
constexpr size_t kQueueLimit = 64;
// How often a real-time wait looks at the cancel event.
constexpr uint64_t kCancelSliceUs = 5000;
// Means "no time set": no replug is due and no report is expected.
constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

size_t AccessIndex(HidAccess access) {
    // The HidAccess value indexes Device::failOpen directly, so the three entries there follow the
    // enum's values.
    return static_cast<size_t>(access);
}

}  // namespace

// Shared state of one simulated device, guarded by the backend's m_mutex. Channels keep references
// to it; the unique_ptr keeps its address fixed as m_devices grows.
struct SimBackend::Device {
    std::string path;
    HidAttributes attributes;
    // Null for a foreign device: writes are taken and nothing is sent back.
    SimTracker* tracker = nullptr;
    bool present = true;
    // Increases at each replug. A channel keeps the value it saw when opened, so handles from
    // before an unplug stay dead after it.
    uint64_t plugGeneration = 0;
    uint64_t replugAtUs = kNever;  // a tracker that unplugged itself comes back then
    bool failOpen[3] = {false, false, false};
    // Only read channels. Write fans each report out to all of them, and a channel removes itself
    // in its destructor.
    std::vector<Channel*> readers;
    // Times of the last report out and the latest report in, so each report uses a frame of its
    // own.
    uint64_t lastOutUs = 0;
    uint64_t lastInUs = 0;
    // Each device has its own endpoints: a report for one wakes only its own readers.
    std::condition_variable changed;
};

// One open handle on a simulated device, holding its own queue of reports.
class SimBackend::Channel final : public HidChannel {
public:
    Channel(SimBackend& backend, Device& device, HidAccess access)
        : m_backend(backend),
          m_device(device),
          m_access(access),
          m_generation(device.plugGeneration) {}

    ~Channel() override {
        // Takes the backend lock because a Write on another thread may be going through this
        // device's readers.
        std::lock_guard l(m_backend.m_mutex);
        auto& readers = m_device.readers;
        readers.erase(std::remove(readers.begin(), readers.end(), this), readers.end());
    }

    bool GetAttributes(HidAttributes& out) override {
        std::lock_guard l(m_backend.m_mutex);
        if (!Connected()) {
            return false;
        }
        out = m_device.attributes;
        return true;
    }

    TransferStatus Write(const uint8_t* report, uint32_t timeoutMs, CancelEvent& cancel,
                         uint32_t& transferred) override {
        transferred = 0;
        std::unique_lock lock(m_backend.m_mutex);
        // A handle opened for reading or probing cannot write. An unplugged device, or a handle
        // from before a replug, fails at once.
        if (m_access != HidAccess::Write || !Connected()) {
            return TransferStatus::Failed;
        }
        const uint64_t now = m_backend.NowUsLocked();
        if (m_device.tracker == nullptr) {
            transferred = kReportSize;  // a foreign device takes the report and says nothing
            return TransferStatus::Done;
        }
        // Full-speed USB moves one report per 1 ms frame: the write goes out at the next
        // frame boundary that the previous write has not used.
        uint64_t acceptUs = now;
        if (m_backend.m_usbFrames) {
            // Example: now 2300 µs, last write taken at 3000. The next boundary is 3000, but that
            // frame is used, so the write is taken at 4000.
            acceptUs = std::max((now / kFrameUs + 1) * kFrameUs, m_device.lastOutUs + kFrameUs);
        }
        // The tracker is given the time the report is taken, not the current time.
        SimTracker::Outcome outcome = m_device.tracker->Take(report, kReportSize, acceptUs);
        if (!outcome.accepted) {
            // A report the tracker does not take makes the write wait out its whole timeout, or
            // until cancel. The predicate is always false, so only time or cancel ends the wait.
            const uint64_t deadline = now + uint64_t{timeoutMs} * 1000;
            while (m_backend.NowUsLocked() < deadline && !cancel.IsSet()) {
                m_backend.WaitUntil(lock, m_device, deadline, kNever, &cancel,
                                    [] { return false; });
            }
            return cancel.IsSet() ? TransferStatus::Cancelled : TransferStatus::TimedOut;
        }
        m_device.lastOutUs = acceptUs;
        for (SimTracker::Emission& e : outcome.reports) {
            uint64_t arrival = acceptUs;
            if (m_backend.m_usbFrames) {
                // Each reply comes at least one frame after its write and one frame after the
                // previous reply. Example: taken at 4000, last reply at 4500: max(5000, 5500)
                // gives 5500, before the tracker's delay is added.
                arrival = std::max(acceptUs + kFrameUs, m_device.lastInUs + kFrameUs);
            }
            arrival += uint64_t{e.delayMs} * 1000;
            // Keeps the latest arrival, so a reply with a long delay still spaces out the replies
            // after it.
            m_device.lastInUs = std::max(m_device.lastInUs, arrival);
            for (Channel* reader : m_device.readers) {
                reader->Deliver(arrival, e.report);
            }
        }
        // A tracker may unplug itself. Only a non-negative delay schedules its return, which takes
        // effect at the next enumerate or open after that time.
        if (outcome.unplugged) {
            m_device.present = false;
            if (outcome.replugAfterMs >= 0) {
                m_device.replugAtUs = acceptUs + uint64_t(outcome.replugAfterMs) * 1000;
            }
        }
        // Wakes real-time readers of this device that wait for new reports.
        m_device.changed.notify_all();
        // The write returns only once the clock reaches the time it was taken, so the frame wait
        // is seen as time passing, virtual or real.
        while (m_backend.NowUsLocked() < acceptUs) {
            m_backend.WaitUntil(lock, m_device, acceptUs, kNever, nullptr, [] { return false; });
        }
        transferred = kReportSize;
        return TransferStatus::Done;
    }

    TransferStatus Read(uint8_t* report, uint32_t timeoutMs, CancelEvent& cancel,
                        uint32_t& transferred) override {
        transferred = 0;
        std::unique_lock lock(m_backend.m_mutex);
        // Read does not check presence: reports already queued stay readable after an unplug,
        // until a replug.
        if (m_access != HidAccess::Read) {
            return TransferStatus::Failed;
        }
        const uint64_t deadline = m_backend.NowUsLocked() + uint64_t{timeoutMs} * 1000;
        for (;;) {
            // After a replug this handle is dead, even with reports queued.
            if (m_generation != m_device.plugGeneration) {
                return TransferStatus::Failed;
            }
            const uint64_t now = m_backend.NowUsLocked();
            // The front report is handed over only once its arrival time is reached.
            if (!m_queue.empty() && m_queue.front().first <= now) {
                const std::vector<uint8_t>& r = m_queue.front().second;
                // Longer reports are cut to kReportSize; a shorter one gives a smaller transferred
                // count.
                const size_t n = std::min<size_t>(r.size(), kReportSize);
                std::copy_n(r.begin(), n, report);  // an empty report has no data() to copy
                transferred = static_cast<uint32_t>(n);
                m_queue.pop_front();
                return TransferStatus::Done;
            }
            // An unplugged device with nothing queued fails instead of waiting.
            if (m_queue.empty() && !m_device.present) {
                return TransferStatus::Failed;
            }
            if (cancel.IsSet()) {
                return TransferStatus::Cancelled;
            }
            if (now >= deadline) {
                return TransferStatus::TimedOut;
            }
            // In virtual time the wait runs to the earlier of the deadline and the front report's
            // arrival. In real time the predicate also ends it when Deliver adds a report.
            const uint64_t next = m_queue.empty() ? kNever : m_queue.front().first;
            const size_t queued = m_queue.size();
            m_backend.WaitUntil(lock, m_device, deadline, next, &cancel,
                                [&] { return m_queue.size() != queued; });
        }
    }

    void CancelIo() override {
        // Transfers here are synchronous: nothing is outstanding once a call returned.
    }

    // Reports reach the host in the order the tracker sends them: a late reply to an
    // earlier command comes after an on-time reply to a later one.
    void Deliver(uint64_t arrivalUs, const std::vector<uint8_t>& report) {
        // The oldest report is dropped before the insert, so the new one always fits.
        if (m_queue.size() == kQueueLimit) {
            m_queue.pop_front();
        }
        // upper_bound keeps the queue sorted by arrival and puts a new report after any with the
        // same time. Example: arrivals 5000 and 6000, a new 5000 goes between them.
        auto at = std::upper_bound(m_queue.begin(), m_queue.end(), arrivalUs,
                                   [](uint64_t t, const auto& queued) { return t < queued.first; });
        m_queue.emplace(at, arrivalUs, report);
    }

private:
    // False at once after an unplug, and stays false after a replug for handles opened before it.
    bool Connected() const { return m_device.present && m_generation == m_device.plugGeneration; }

    SimBackend& m_backend;
    Device& m_device;
    HidAccess m_access;
    uint64_t m_generation;
    std::deque<std::pair<uint64_t, std::vector<uint8_t>>> m_queue;
};

// m_realStart is time zero for NowUsLocked and for the condition-variable deadlines in real time.
SimBackend::SimBackend(VirtualClock* virtualClock, bool usbFrames)
    : m_virtual(virtualClock),
      m_realClock(std::make_unique<SteadyClock>()),
      m_usbFrames(usbFrames),
      m_realStart(std::chrono::steady_clock::now()) {}

SimBackend::~SimBackend() = default;

void SimBackend::AddTracker(SimTracker& tracker, std::string path) {
    std::lock_guard l(m_mutex);
    auto device = std::make_unique<Device>();
    device->path = std::move(path);
    // Every simulated tracker gets the same fixed vendor and product ids.
    device->attributes = {0x051A, 0x511B};
    device->tracker = &tracker;
    m_devices.push_back(std::move(device));
}

void SimBackend::AddForeignDevice(std::string path, uint16_t vendorId, uint16_t productId) {
    std::lock_guard l(m_mutex);
    auto device = std::make_unique<Device>();
    device->path = std::move(path);
    device->attributes = {vendorId, productId};
    m_devices.push_back(std::move(device));
}

// Applies to each device with that path; nothing here clears the flag again.
void SimBackend::FailOpen(const std::string& path, HidAccess access) {
    std::lock_guard l(m_mutex);
    for (auto& d : m_devices) {
        if (d->path == path) {
            d->failOpen[AccessIndex(access)] = true;
        }
    }
}

void SimBackend::Unplug(const std::string& path) {
    std::lock_guard l(m_mutex);
    for (auto& d : m_devices) {
        if (d->path == path) {
            // Open handles see this at once through Connected; the generation changes only on
            // Replug.
            d->present = false;
            d->replugAtUs = kNever;  // pulled out by hand: it stays out
            d->changed.notify_all();
        }
    }
}

void SimBackend::Replug(const std::string& path) {
    std::lock_guard l(m_mutex);
    for (auto& d : m_devices) {
        // A present device is left alone, so its handles stay valid.
        if (d->path == path && !d->present) {
            // Handles opened before the unplug stay dead, as on a real system.
            d->present = true;
            d->replugAtUs = kNever;
            ++d->plugGeneration;
        }
    }
}

Clock& SimBackend::GetClock() {
    if (m_virtual != nullptr) {
        return *m_virtual;
    }
    return *m_realClock;
}

uint64_t SimBackend::NowUs() {
    std::lock_guard l(m_mutex);
    return NowUsLocked();
}

uint64_t SimBackend::NowUsLocked() {
    // The virtual clock keeps its own time. In real time this is microseconds since the backend
    // was made, read while the caller holds m_mutex.
    if (m_virtual != nullptr) {
        return m_virtual->NowUs();
    }
    const auto elapsed = std::chrono::steady_clock::now() - m_realStart;
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

void SimBackend::ReplugDueLocked() {
    const uint64_t now = NowUsLocked();
    for (auto& d : m_devices) {
        // Due replugs are only applied here, from EnumerateInterfaces and Open, so a device stays
        // absent until the host looks.
        if (!d->present && d->replugAtUs <= now) {
            // A new device: handles opened before stay dead.
            d->present = true;
            d->replugAtUs = kNever;
            ++d->plugGeneration;
        }
    }
}

std::vector<std::string> SimBackend::EnumerateInterfaces() {
    std::lock_guard l(m_mutex);
    ReplugDueLocked();
    std::vector<std::string> paths;
    for (auto& d : m_devices) {
        if (d->present) {
            paths.push_back(d->path);
        }
    }
    return paths;
}

std::unique_ptr<HidChannel> SimBackend::Open(const std::string& path, HidAccess access) {
    std::lock_guard l(m_mutex);
    ReplugDueLocked();
    for (auto& d : m_devices) {
        // When paths repeat, the first present device with that path is opened.
        if (d->path != path || !d->present) {
            continue;
        }
        if (d->failOpen[AccessIndex(access)]) {
            return nullptr;
        }
        auto channel = std::make_unique<Channel>(*this, *d, access);
        // Only read handles get reports, and only those sent after they were opened.
        if (access == HidAccess::Read) {
            d->readers.push_back(channel.get());
        }
        return channel;
    }
    return nullptr;
}

template <typename Wake>
void SimBackend::WaitUntil(std::unique_lock<std::mutex>& lock, Device& device, uint64_t deadlineUs,
                           uint64_t eventUs, CancelEvent* cancel, Wake wake) {
    if (m_virtual != nullptr) {
        // Nothing happens in virtual time unless someone waits for it: wait for the earliest
        // thing that can end this wait. Other trackers' workers may share the clock (and
        // this backend), and a timer may plug a device in or out: the backend is let go
        // while time is waited for.
        const uint64_t target = std::min(deadlineUs, eventUs);
        // When the target is not past the current time, the call returns at once and the caller
        // checks again.
        if (target > m_virtual->NowUs()) {
            lock.unlock();
            m_virtual->WaitUntil(target);
            lock.lock();
        }
        return;
    }
    for (;;) {
        const uint64_t now = NowUsLocked();
        const uint64_t target = std::min(deadlineUs, eventUs);
        if (now >= target || wake() || (cancel != nullptr && cancel->IsSet())) {
            return;
        }
        // Real time sleeps at most 5 ms per slice, so a set cancel is noticed within one slice
        // even if nothing notifies `changed`.
        const uint64_t until = std::min(target, now + kCancelSliceUs);
        // The backend's microseconds go back to steady_clock through m_realStart. Any wake-up,
        // notified or not, loops to check again.
        device.changed.wait_until(lock, m_realStart + std::chrono::microseconds(until));
    }
}

}  // namespace quarnel::sim
