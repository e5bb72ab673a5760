// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "wine/hid_agent.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <sstream>
#include <thread>

#include "device/command_areas.h"
#include "device/tracker_paths.h"
#include "support/command_timing.h"
#include "wine/agent_protocol.h"

namespace quarnel::wine {

namespace {

using SteadyTime = std::chrono::steady_clock;

// One line of `in` without its line end; false at the end of `in`.
bool ReadLine(std::FILE* in, std::string& line) {
    // fgets takes at most 511 characters per call, so long lines, such as hex paths, are gathered
    // over several calls until a '\n' arrives. The '\n' stays in `line`, and Words strips it.
    line.clear();
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, in) != nullptr) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
            return true;
        }
    }
    // At the end of input, a last line without '\n' still counts. Otherwise the result is false.
    return !line.empty();
}

std::string Error(const std::string& what) {
    return "error " + what;
}

// How often the search for trackers looks again while it waits.
constexpr auto kSearchInterval = std::chrono::milliseconds(100);

}  // namespace

// Only references are kept, so the backend and the clock must outlive the agent.
HidAgent::HidAgent(HidBackend& backend, Clock& clock) : m_backend(backend), m_clock(clock) {}

HidAgent::~HidAgent() = default;

// Two threads share the local queue below. The reader reads lines and queues requests. This thread
// answers them one at a time, in order.
void HidAgent::Serve(std::FILE* in, std::FILE* out) {
    std::mutex queueMutex;
    std::condition_variable queued;
    std::deque<std::vector<std::string>> requests;
    bool ended = false;

    std::thread reader([&] {
        std::string line;
        while (ReadLine(in, line)) {
            std::vector<std::string> words = Words(line);
            // A cancel is handled at once on the reading thread instead of being queued, so it
            // reaches a Transfer that this serving thread is blocked in. It gets no answer.
            if (!words.empty() && words[0] == "cancel") {
                Cancel(words);
                continue;
            }
            std::lock_guard lock(queueMutex);
            requests.push_back(std::move(words));
            queued.notify_one();
        }
        // At the end of input, `ended` wakes the serving loop, which stops once the queue is
        // empty.
        std::lock_guard lock(queueMutex);
        ended = true;
        queued.notify_one();
    });

    for (;;) {
        std::vector<std::string> words;
        {
            std::unique_lock lock(queueMutex);
            // Requests queued before the end of input are still answered. The loop stops only when
            // the queue is empty and `ended` is set.
            queued.wait(lock, [&] { return !requests.empty() || ended; });
            if (requests.empty()) {
                break;
            }
            words = std::move(requests.front());
            requests.pop_front();
        }
        const bool quit = !words.empty() && words[0] == "quit";
        // "quit" gets "ok" here without Answer, and the loop ends. Requests queued after it go
        // unanswered.
        const std::string answer = quit ? "ok" : Answer(words);
        // The answer is flushed at once, since the other end waits for one line per request.
        std::fputs((answer + "\n").c_str(), out);
        std::fflush(out);
        if (quit) {
            break;
        }
    }
    // The other end closes its side after "quit"; the reader then sees the end.
    reader.join();
    // With the reader gone, no cancel can reach the channels while they close.
    std::lock_guard lock(m_mutex);
    m_channels.clear();
}

std::string HidAgent::Answer(const std::vector<std::string>& words) {
    // A blank line splits into no words.
    if (words.empty()) {
        return Error("empty request");
    }
    const std::string& verb = words[0];
    // Each verb is accepted only with its exact word count, so the handlers' words[1] to words[4]
    // are in range. Any other count falls through to "unknown request".
    if (verb == "enumerate" && words.size() == 1) {
        return Enumerate();
    }
    if (verb == "open" && words.size() == 4) {
        return Open(words);
    }
    if (verb == "attributes" && words.size() == 2) {
        return Attributes(words);
    }
    if (verb == "write" && words.size() == 5) {
        return Transfer(words, true);
    }
    if (verb == "read" && words.size() == 4) {
        return Transfer(words, false);
    }
    if (verb == "cancelio" && words.size() == 2) {
        return CancelIo(words);
    }
    if (verb == "close" && words.size() == 2) {
        return Close(words);
    }
    if (verb == "wait-trackers" && words.size() == 3) {
        return WaitForTrackers(words);
    }
    if (verb == "time-transactions" && words.size() == 2) {
        return TimeTransactions(words);
    }
    if (verb == "time-get-parameter" && words.size() == 1) {
        return TimeGetParameter();
    }
    return Error("unknown request " + verb);
}

// Runs on the reading thread. A malformed cancel is dropped silently, since cancel has no answer.
void HidAgent::Cancel(const std::vector<std::string>& words) {
    if (words.size() != 3) {
        return;
    }
    const std::optional<uint64_t> serial = NumberFrom(words[2]);
    std::lock_guard lock(m_mutex);
    // m_mutex guards m_channels and each channel's running and cancelled serials, which this
    // thread and the serving thread share.
    Channel* channel = Find(words);
    if (channel == nullptr || !serial) {
        return;
    }
    // If the serial is running, its event is set now. Otherwise a larger serial is recorded for
    // Transfer to honour when it starts. With running 5, "cancel c 7" stores 7, and "read c 7 ..."
    // then starts already cancelled. A smaller serial arriving later is dropped.
    if (channel->running == *serial) {
        channel->cancel.Set();
    } else if (*serial > channel->cancelled) {
        // Not started yet: the transfer starts cancelled.
        channel->cancelled = *serial;
    }
}

std::string HidAgent::Enumerate() {
    const auto start = SteadyTime::now();
    const std::vector<std::string> paths = m_backend.EnumerateInterfaces();
    // Only EnumerateInterfaces is timed, so two paths give "ok 12 <hex> <hex>".
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyTime::now() - start);
    std::string answer = "ok " + std::to_string(took.count());
    for (const std::string& path : paths) {
        // Each path is sent in hex, since a path may hold spaces.
        answer += " " + ToHex(path);
    }
    return answer;
}

std::string HidAgent::Open(const std::vector<std::string>& words) {
    const std::optional<uint64_t> id = NumberFrom(words[1]);
    const std::optional<HidAccess> access = AccessFromWord(words[2]);
    const std::optional<std::string> path = TextFromHex(words[3]);
    // Every word is checked before any device is opened.
    if (!id || !access || !path) {
        return Error("malformed open");
    }
    std::unique_ptr<HidChannel> opened = m_backend.Open(*path, *access);
    if (!opened) {
        return "no";
    }
    auto channel = std::make_unique<Channel>();
    channel->channel = std::move(opened);
    std::lock_guard lock(m_mutex);
    // An id already in use is replaced, and the old channel is destroyed here, under the lock.
    m_channels[*id] = std::move(channel);
    return "ok";
}

HidAgent::Channel* HidAgent::Find(const std::vector<std::string>& words) {
    // at(1) is in range because every caller has checked the word count. Callers hold m_mutex.
    const std::optional<uint64_t> id = NumberFrom(words.at(1));
    if (!id) {
        return nullptr;
    }
    const auto at = m_channels.find(*id);
    return at == m_channels.end() ? nullptr : at->second.get();
}

std::string HidAgent::Attributes(const std::vector<std::string>& words) {
    Channel* channel = nullptr;
    {
        std::lock_guard lock(m_mutex);
        // The pointer is used after the lock is released. Only the serving thread, which runs
        // this, removes channels, so the pointer stays valid.
        channel = Find(words);
    }
    HidAttributes attributes;
    if (channel == nullptr || !channel->channel->GetAttributes(attributes)) {
        return "no";
    }
    return "ok " + std::to_string(attributes.vendorId) + " " + std::to_string(attributes.productId);
}

std::string HidAgent::Transfer(const std::vector<std::string>& words, bool write) {
    const std::optional<uint64_t> serial = NumberFrom(words[2]);
    const std::optional<uint64_t> timeoutMs = NumberFrom(words[3]);
    // A read gets a zeroed buffer of kReportSize bytes. A write gets the decoded report, which
    // must be exactly that size.
    std::optional<std::vector<uint8_t>> report(std::vector<uint8_t>(kReportSize, 0));
    if (write) {
        report = FromHex(words[4]);
    }
    // Serial 0 is refused because running == 0 means no transfer is running. The timeout must fit
    // in 32 bits.
    if (!serial || *serial == 0 || !timeoutMs || *timeoutMs > UINT32_MAX || !report ||
        report->size() != kReportSize) {
        return Error(write ? "malformed write" : "malformed read");
    }
    // Only this thread closes channels, so the channel outlives the transfer; the lock
    // guards the cancel bookkeeping, which the reading thread shares.
    Channel* channel = nullptr;
    {
        std::lock_guard lock(m_mutex);
        channel = Find(words);
        if (channel == nullptr) {
            return Error("no channel " + words[1]);
        }
        // Setting `running` and checking `cancelled` in one locked step means no cancel is lost.
        // An earlier cancel matches `cancelled` here, and a later one finds `running` in Cancel.
        channel->running = *serial;
        if (channel->cancelled == *serial) {
            channel->cancel.Set();
        }
    }
    uint32_t transferred = 0;
    const uint32_t timeout = static_cast<uint32_t>(*timeoutMs);
    const TransferStatus status =
        write ? channel->channel->Write(report->data(), timeout, channel->cancel, transferred)
              : channel->channel->Read(report->data(), timeout, channel->cancel, transferred);
    {
        std::lock_guard lock(m_mutex);
        // Clearing `running` makes Cancel record later cancels of this serial instead of setting
        // the event.
        channel->running = 0;
        // A cancel that came too late for this transfer must not end the next one.
        channel->cancel.Reset();
    }
    // For example "done 5" after a write, or "timeout 0 -" after a read that got nothing.
    std::string answer = std::string(StatusWord(status)) + " " + std::to_string(transferred);
    if (!write) {
        // The count is clamped to the buffer's size, so ToHex never reads past it.
        const size_t n = std::min<size_t>(transferred, kReportSize);
        answer += " " + (n == 0 ? std::string("-") : ToHex(report->data(), n));
    }
    return answer;
}

std::string HidAgent::CancelIo(const std::vector<std::string>& words) {
    Channel* channel = nullptr;
    {
        std::lock_guard lock(m_mutex);
        channel = Find(words);
    }
    if (channel == nullptr) {
        return Error("no channel " + words[1]);
    }
    // Called outside the lock. The channel stays alive because only this thread removes channels.
    channel->channel->CancelIo();
    return "ok";
}

std::string HidAgent::Close(const std::vector<std::string>& words) {
    std::unique_ptr<Channel> closing;
    {
        std::lock_guard lock(m_mutex);
        const std::optional<uint64_t> id = NumberFrom(words[1]);
        if (!id || m_channels.count(*id) == 0) {
            return Error("no channel " + words[1]);
        }
        // Once it is out of the map, the reading thread's Cancel can no longer find this channel.
        closing = std::move(m_channels[*id]);
        m_channels.erase(*id);
    }
    closing.reset();  // closes the device handle outside the lock
    return "ok";
}

std::string HidAgent::WaitForTrackers(const std::vector<std::string>& words) {
    const std::optional<uint64_t> count = NumberFrom(words[1]);
    const std::optional<uint64_t> timeoutMs = NumberFrom(words[2]);
    if (!count || !timeoutMs) {
        return Error("malformed wait-trackers");
    }
    const auto start = SteadyTime::now();
    // The deadline is checked only after a count, so a timeout of 0 still looks once.
    const auto deadline = start + std::chrono::milliseconds(*timeoutMs);
    for (;;) {
        const size_t seen = FindTrackerPaths(m_backend).size();
        // Only an exact match ends the wait early. Seeing more trackers than asked also waits
        // until the deadline and then answers, for example, "no 3".
        if (seen == *count) {
            const auto took =
                std::chrono::duration_cast<std::chrono::milliseconds>(SteadyTime::now() - start);
            return "ok " + std::to_string(took.count());
        }
        if (SteadyTime::now() >= deadline) {
            return "no " + std::to_string(seen);
        }
        std::this_thread::sleep_for(kSearchInterval);
    }
}

std::string HidAgent::TimeTransactions(const std::vector<std::string>& words) {
    const std::optional<uint64_t> n = NumberFrom(words[1]);
    // Between 1 and 1000000 transactions.
    if (!n || *n == 0 || *n > 1000000) {
        return Error("malformed time-transactions");
    }
    CommandAreas areas;
    // Each request gets a fresh CommandAreas and a DeviceLink over the shared backend and clock. A
    // negative result means failure.
    const double seconds =
        test::TimeItemReads(DeviceLink{m_backend, m_clock, areas}, static_cast<int64_t>(*n));
    if (seconds < 0) {
        return "no a-transaction-got-no-reply";
    }
    std::ostringstream answer;
    // Nine significant digits, so short times keep their precision.
    answer.precision(9);
    answer << "ok " << seconds;
    return answer.str();
}

std::string HidAgent::TimeGetParameter() {
    CommandAreas areas;
    // Same link set-up as TimeTransactions. A negative result means failure.
    const double seconds = test::TimeGetParameter(DeviceLink{m_backend, m_clock, areas});
    if (seconds < 0) {
        return "no get-parameter-found-no-tracker";
    }
    std::ostringstream answer;
    answer.precision(9);
    answer << "ok " << seconds;
    return answer.str();
}

}  // namespace quarnel::wine
