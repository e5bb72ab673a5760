// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "wine/remote_hid_backend.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "wine/agent_protocol.h"

namespace quarnel::wine {

namespace {

using SteadyTime = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often a waiting call looks at its cancel event.
constexpr int kCancelSliceMs = 2;
// What a transfer's answer may take beyond its time-out: Wine under software emulation is
// slow to start a transfer and to report its end. A bound against a hang, not a
// measurement.
constexpr milliseconds kAnswerSlack{60000};
// A request that transfers nothing.
constexpr milliseconds kQuickLimit{60000};

}  // namespace

// A HidChannel whose every operation is a request that names it by the id the agent accepted in
// "open"; it holds a reference to the backend, so it must not outlive it.
class RemoteHidBackend::Channel final : public HidChannel {
public:
    Channel(RemoteHidBackend& backend, uint64_t id) : m_backend(backend), m_id(id) {}
    // The answer to "close" is not looked at; once the backend is no longer alive, Call returns at
    // once, so destroying a channel after the agent ended does not wait.
    ~Channel() override { m_backend.Call("close " + std::to_string(m_id), kQuickLimit); }

    // Only an answer of exactly "ok <vendor> <product>" fills `out`; an empty answer (agent gone
    // or "error") or an unreadable number gives false and leaves `out` untouched.
    bool GetAttributes(HidAttributes& out) override {
        const std::vector<std::string> a =
            m_backend.Call("attributes " + std::to_string(m_id), kQuickLimit);
        if (a.size() != 3 || a[0] != "ok") {
            return false;
        }
        const std::optional<uint64_t> vendor = NumberFrom(a[1]);
        const std::optional<uint64_t> product = NumberFrom(a[2]);
        if (!vendor || !product) {
            return false;
        }
        // The cast keeps the low 16 bits, so 0x12345 would arrive as 0x2345.
        out.vendorId = static_cast<uint16_t>(*vendor);
        out.productId = static_cast<uint16_t>(*product);
        return true;
    }

    TransferStatus Write(const uint8_t* report, uint32_t timeoutMs, CancelEvent& cancel,
                         uint32_t& transferred) override {
        transferred = 0;
        // A fresh serial from the backend-wide counter for each transfer, so a cancel naming it
        // matches no other transfer on any channel.
        const uint64_t serial = m_backend.m_nextSerial++;
        // The wait allows the transfer's own time-out plus kAnswerSlack, e.g. 2000 ms waits at
        // most 62000 ms; the answer is "<status> <count>", two words.
        const std::vector<std::string> a =
            m_backend.Call("write " + std::to_string(m_id) + " " + std::to_string(serial) + " " +
                               std::to_string(timeoutMs) + " " + ToHex(report, kReportSize),
                           milliseconds(timeoutMs) + kAnswerSlack, &cancel, m_id, serial);
        return Finish(a, 2, transferred, nullptr);
    }

    TransferStatus Read(uint8_t* report, uint32_t timeoutMs, CancelEvent& cancel,
                        uint32_t& transferred) override {
        transferred = 0;
        const uint64_t serial = m_backend.m_nextSerial++;
        // A read's answer carries a third word, its bytes in hexadecimal or "-" for none.
        const std::vector<std::string> a =
            m_backend.Call("read " + std::to_string(m_id) + " " + std::to_string(serial) + " " +
                               std::to_string(timeoutMs),
                           milliseconds(timeoutMs) + kAnswerSlack, &cancel, m_id, serial);
        return Finish(a, 3, transferred, report);
    }

    void CancelIo() override { m_backend.Call("cancelio " + std::to_string(m_id), kQuickLimit); }

private:
    // The transfer's outcome from its answer `a`, of at least `words` words; a read's bytes
    // go into `report`.
    static TransferStatus Finish(const std::vector<std::string>& a, size_t words,
                                 uint32_t& transferred, uint8_t* report) {
        // An empty answer has fewer words than either transfer needs, so a dead agent or an
        // "error" ends here as Failed; the answer Call makes up for a cancel set beforehand has
        // three words and so suits both Write and Read.
        if (a.size() < words) {
            return TransferStatus::Failed;
        }
        const std::optional<TransferStatus> status = StatusFromWord(a[0]);
        const std::optional<uint64_t> count = NumberFrom(a[1]);
        // The count is checked against kReportSize before anything is copied, so `report` is never
        // written past its end.
        if (!status || !count || *count > kReportSize) {
            return TransferStatus::Failed;
        }
        if (report != nullptr) {
            const std::optional<std::vector<uint8_t>> bytes =
                a[2] == "-" ? std::vector<uint8_t>{} : FromHex(a[2]);
            // A count that differs from the decoded length is refused, e.g. "done 65 -" fails
            // because "-" decodes to no bytes.
            if (!bytes || bytes->size() != *count) {
                return TransferStatus::Failed;
            }
            // The caller's buffer is written only here, while the call is still running, never
            // after it returned.
            std::copy(bytes->begin(), bytes->end(), report);
        }
        // On every Failed return `transferred` keeps the 0 that Write and Read set first.
        transferred = static_cast<uint32_t>(*count);
        return *status;
    }

    RemoteHidBackend& m_backend;
    uint64_t m_id;
};

// Ignoring SIGPIPE applies to the whole process; a write to a closed pipe then fails with EPIPE,
// which Send reports as false.
RemoteHidBackend::RemoteHidBackend(int toAgent, int fromAgent)
    : m_toAgent(toAgent), m_fromAgent(fromAgent) {
    // An agent that ended closes its end of the pipe: the next request must fail, not end
    // the test program.
    std::signal(SIGPIPE, SIG_IGN);
}

RemoteHidBackend::~RemoteHidBackend() = default;

// The answer is "ok <ms> <hex path>...": the number is kept as the agent's enumeration time (0
// when unreadable), and each path travels in hexadecimal so spaces survive the split into words; a
// word that does not decode is skipped.
std::vector<std::string> RemoteHidBackend::EnumerateInterfaces() {
    const std::vector<std::string> a = Call("enumerate", kQuickLimit);
    std::vector<std::string> paths;
    if (a.size() < 2 || a[0] != "ok") {
        return paths;
    }
    m_lastEnumeration = milliseconds(NumberFrom(a[1]).value_or(0));
    for (size_t i = 2; i < a.size(); ++i) {
        if (std::optional<std::string> path = TextFromHex(a[i])) {
            paths.push_back(std::move(*path));
        }
    }
    return paths;
}

std::unique_ptr<HidChannel> RemoteHidBackend::Open(const std::string& path, HidAccess access) {
    // The id is chosen before the agent agrees, so a refused open still uses it up.
    const uint64_t id = m_nextChannel++;
    const std::vector<std::string> a = Call(
        "open " + std::to_string(id) + " " + AccessWord(access) + " " + ToHex(path), kQuickLimit);
    if (a.size() != 1 || a[0] != "ok") {
        return nullptr;
    }
    return std::make_unique<Channel>(*this, id);
}

// The reply may take the agent's own wait plus kQuickLimit, so its "no" arrives before this side
// gives up; 5000 ms waits at most 65000 ms.
std::optional<milliseconds> RemoteHidBackend::WaitForTrackers(size_t count, milliseconds limit) {
    const std::vector<std::string> a =
        Call("wait-trackers " + std::to_string(count) + " " + std::to_string(limit.count()),
             limit + kQuickLimit);
    if (a.size() != 2 || a[0] != "ok") {
        return std::nullopt;
    }
    return milliseconds(NumberFrom(a[1]).value_or(0));
}

std::optional<double> RemoteHidBackend::TimeTransactions(int64_t n) {
    // Each read may take its whole reply time-out before the agent gives up.
    const std::vector<std::string> a =
        Call("time-transactions " + std::to_string(n), milliseconds(2000 * n) + kQuickLimit);
    if (a.size() != 2 || a[0] != "ok") {
        return std::nullopt;
    }
    // strtod yields 0.0 for a word that is not a number.
    return std::strtod(a[1].c_str(), nullptr);
}

std::optional<double> RemoteHidBackend::TimeGetParameter() {
    const std::vector<std::string> a = Call("time-get-parameter", 10 * kQuickLimit);
    if (a.size() != 2 || a[0] != "ok") {
        return std::nullopt;
    }
    return std::strtod(a[1].c_str(), nullptr);
}

bool RemoteHidBackend::Quit() {
    const std::vector<std::string> a = Call("quit", kQuickLimit);
    // The backend counts as dead whatever the answer, so every later call fails at once.
    m_alive = false;
    return a.size() == 1 && a[0] == "ok";
}

bool RemoteHidBackend::Cancel(uint64_t channel, uint64_t serial) {
    // Call holds this mutex for its whole wait, so Cancel from another thread waits until that
    // call returns; a running transfer is cancelled through the event passed to Call instead.
    std::lock_guard lock(m_mutex);
    return m_alive && Send("cancel " + std::to_string(channel) + " " + std::to_string(serial));
}

std::vector<std::string> RemoteHidBackend::Call(const std::string& request, milliseconds limit,
                                                CancelEvent* cancel, uint64_t channel,
                                                uint64_t serial) {
    // The lock spans request and answer, so the one line read is this request's answer.
    std::lock_guard lock(m_mutex);
    if (!m_alive) {
        return {};
    }
    if (cancel != nullptr && cancel->IsSet()) {
        // Cancelled before it started: the agent never sees it, as a platform transfer
        // whose wait finds the cancel event set never waits.
        return {StatusWord(TransferStatus::Cancelled), "0", "-"};
    }
    if (!Send(request)) {
        // After a failed write or a missing answer the backend is marked dead: a late answer would
        // otherwise be taken as the answer to the next request.
        m_alive = false;
        return {};
    }
    const std::optional<std::string> answer =
        Receive(SteadyTime::now() + limit, cancel, channel, serial);
    if (!answer) {
        m_alive = false;
        return {};
    }
    std::vector<std::string> words = Words(*answer);
    // "error" leaves the backend alive; the caller just sees an empty answer.
    if (!words.empty() && words[0] == "error") {
        return {};
    }
    return words;
}

bool RemoteHidBackend::Send(const std::string& line) {
    const std::string text = line + "\n";
    size_t sent = 0;
    // Partial writes are continued, EINTR is retried, and a write of 0 or any other error is a
    // failure.
    while (sent < text.size()) {
        const ssize_t n = ::write(m_toAgent, text.data() + sent, text.size() - sent);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

std::optional<std::string> RemoteHidBackend::Receive(SteadyTime::time_point deadline,
                                                     CancelEvent* cancel, uint64_t channel,
                                                     uint64_t serial) {
    bool cancelSent = false;
    for (;;) {
        // Lines already buffered come first, so bytes read past one answer wait in m_pending for
        // the next call.
        const size_t end = m_pending.find('\n');
        if (end != std::string::npos) {
            std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return line;
        }
        // At most one cancel is sent per call, even if the event stays set.
        if (cancel != nullptr && !cancelSent && cancel->IsSet()) {
            cancelSent = true;
            if (!Send("cancel " + std::to_string(channel) + " " + std::to_string(serial))) {
                return std::nullopt;
            }
        }
        // The deadline is checked after the buffer, so an answer already read is returned even
        // when late.
        if (SteadyTime::now() >= deadline) {
            return std::nullopt;
        }
        pollfd answer{m_fromAgent, POLLIN, 0};
        // Polling in 2 ms slices while a cancel may still need sending passes a set event on
        // within about that time; afterwards there is nothing to watch but the pipe, so it waits
        // 50 ms at a time.
        const int ready =
            ::poll(&answer, 1, cancel != nullptr && !cancelSent ? kCancelSliceMs : 50);
        if (ready < 0 && errno != EINTR) {
            return std::nullopt;
        }
        if (ready > 0) {
            char buffer[4096];
            const ssize_t n = ::read(m_fromAgent, buffer, sizeof buffer);
            // A read of 0 bytes is end of file.
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                return std::nullopt;  // the agent ended
            }
            if (n > 0) {
                m_pending.append(buffer, static_cast<size_t>(n));
            }
        }
    }
}

}  // namespace quarnel::wine
