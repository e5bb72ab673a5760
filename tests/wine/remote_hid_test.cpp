// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The HID agent and its remote backend, joined by pipes in this process with the simulated
// tracker behind the agent: the remote backend must be as good as the backend behind it,
// so that the Windows build's HID path under Wine (the same agent, another backend) is
// what the kernel tests see, not the protocol.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "device/transaction_suite.h"
#include "sim/sim_backend.h"
#include "wine/agent_protocol.h"
#include "wine/hid_agent.h"
#include "wine/remote_hid_backend.h"

namespace quarnel::test {
namespace {

using std::chrono::milliseconds;
using SteadyTime = std::chrono::steady_clock;

// An agent serving `inner` on a thread of this process, and the remote backend that talks
// to it.
class Loopback {
public:
    explicit Loopback(HidBackend& inner, Clock& clock) : m_agent(inner, clock) {
        int requests[2];
        int answers[2];
        if (::pipe2(requests, O_CLOEXEC) != 0 || ::pipe2(answers, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipes";
            return;
        }
        m_toAgent = requests[1];
        m_fromAgent = answers[0];
        std::FILE* in = ::fdopen(requests[0], "r");
        std::FILE* out = ::fdopen(answers[1], "w");
        m_thread = std::thread([this, in, out] {
            m_agent.Serve(in, out);
            std::fclose(in);
            std::fclose(out);
        });
        backend = std::make_unique<wine::RemoteHidBackend>(m_toAgent, m_fromAgent);
    }
    ~Loopback() { End(); }

    // Asks the agent to end and waits for it; the remote backend is dead afterwards.
    void End() {
        if (!m_thread.joinable()) {
            return;
        }
        backend->Quit();
        ::close(m_toAgent);
        m_thread.join();
        ::close(m_fromAgent);
    }

    std::unique_ptr<wine::RemoteHidBackend> backend;

private:
    wine::HidAgent m_agent;
    int m_toAgent = -1;
    int m_fromAgent = -1;
    std::thread m_thread;
};

// The simulated tracker in real time behind the agent.
struct LoopbackRig {
    LoopbackRig() { inner.AddTracker(tracker, "sim path with spaces/0"); }

    DeviceLink Link() { return DeviceLink{*loopback.backend, clock, areas}; }
    sim::SimTracker& Tracker() { return tracker; }
    const char* SkipReason() { return nullptr; }

    sim::SimTracker tracker{sim::FactoryState()};
    sim::SimBackend inner{nullptr, false};
    Loopback loopback{inner, inner.GetClock()};
    SteadyClock clock;
    CommandAreas areas;
};

struct RigNames {
    template <typename T>
    static std::string GetName(int) {
        return "ThroughTheAgent";
    }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Agent, TransactionSuite, ::testing::Types<LoopbackRig>, RigNames);

class AgentTest : public ::testing::Test {
protected:
    std::unique_ptr<HidChannel> OpenTracker(HidAccess access) {
        const std::vector<std::string> paths = Remote().EnumerateInterfaces();
        return paths.empty() ? nullptr : Remote().Open(paths.front(), access);
    }
    wine::RemoteHidBackend& Remote() { return *m_rig.loopback.backend; }

    LoopbackRig m_rig;
};

TEST_F(AgentTest, PathsAndAttributesArriveWhole) {
    m_rig.inner.AddForeignDevice("a path/with \xc3\xa9 and spaces", 0x1234, 0x5678);
    const std::vector<std::string> paths = Remote().EnumerateInterfaces();
    ASSERT_EQ(paths, (std::vector<std::string>{"sim path with spaces/0",
                                               "a path/with \xc3\xa9 and spaces"}));
    std::unique_ptr<HidChannel> foreign = Remote().Open(paths[1], HidAccess::None);
    ASSERT_NE(foreign, nullptr);
    HidAttributes attributes;
    ASSERT_TRUE(foreign->GetAttributes(attributes));
    EXPECT_EQ(attributes.vendorId, 0x1234);
    EXPECT_EQ(attributes.productId, 0x5678);
    EXPECT_EQ(Remote().Open("no such path", HidAccess::Read), nullptr);
}

// A read that waits on a silent tracker ends as soon as another thread sets the cancel
// event: the cancel reaches the agent while its read runs.
TEST_F(AgentTest, ACancelEndsARunningReadAtOnce) {
    std::unique_ptr<HidChannel> reader = OpenTracker(HidAccess::Read);
    ASSERT_NE(reader, nullptr);
    CancelEvent cancel;
    std::thread canceller([&] {
        std::this_thread::sleep_for(milliseconds(100));
        cancel.Set();
    });
    uint8_t report[kReportSize] = {};
    uint32_t transferred = 99;
    const auto start = SteadyTime::now();
    const TransferStatus status = reader->Read(report, 20000, cancel, transferred);
    const auto took = SteadyTime::now() - start;
    canceller.join();
    EXPECT_EQ(status, TransferStatus::Cancelled);
    EXPECT_EQ(transferred, 0u);
    EXPECT_LT(took, std::chrono::seconds(10)) << "it waited for its time-out instead";
}

TEST_F(AgentTest, ACancelSetBeforeATransferEndsItWithoutWaiting) {
    std::unique_ptr<HidChannel> reader = OpenTracker(HidAccess::Read);
    ASSERT_NE(reader, nullptr);
    CancelEvent cancel;
    cancel.Set();
    uint8_t report[kReportSize] = {};
    uint32_t transferred = 99;
    EXPECT_EQ(reader->Read(report, 20000, cancel, transferred), TransferStatus::Cancelled);
    EXPECT_EQ(transferred, 0u);
}

// The serial numbers keep a cancel to its own transfer: one asked for before its transfer
// starts still ends it, and one that names another transfer ends nothing.
TEST_F(AgentTest, ACancelEndsOnlyTheTransferItNames) {
    const std::vector<std::string> paths = Remote().EnumerateInterfaces();
    ASSERT_FALSE(paths.empty());
    const std::string path = wine::ToHex(paths.front());
    const milliseconds limit(30000);
    ASSERT_EQ(Remote().Call("open 77 read " + path, limit), std::vector<std::string>{"ok"});
    ASSERT_EQ(Remote().Call("open 78 write " + path, limit), std::vector<std::string>{"ok"});

    ASSERT_TRUE(Remote().Cancel(77, 500));
    const auto start = SteadyTime::now();
    EXPECT_EQ(Remote().Call("read 77 500 20000", limit),
              (std::vector<std::string>{"cancelled", "0", "-"}));
    EXPECT_LT(SteadyTime::now() - start, std::chrono::seconds(10));

    // A cancel for a later transfer leaves this one to its time-out.
    ASSERT_TRUE(Remote().Cancel(77, 600));
    EXPECT_EQ(Remote().Call("read 77 501 200", limit),
              (std::vector<std::string>{"timeout", "0", "-"}));

    // A cancel for a transfer that has ended ends nothing later.
    ASSERT_TRUE(Remote().Cancel(77, 500));
    CommandAreas areas;
    PutItemRead(areas, 8);
    uint8_t command[kReportSize] = {0, 19, 62};
    std::copy(areas.payload.begin(), areas.payload.begin() + 62, command + 3);
    EXPECT_EQ(Remote().Call("write 78 502 2000 " + wine::ToHex(command, kReportSize), limit),
              (std::vector<std::string>{"done", "65"}));
    const std::vector<std::string> reply = Remote().Call("read 77 503 5000", limit);
    ASSERT_EQ(reply.size(), 3u);
    EXPECT_EQ(reply[0], "done");
    EXPECT_EQ(reply[1], "65");
    EXPECT_EQ(reply[2].substr(0, 4), "0013") << "report ID 0, then sequence 19";
}

TEST_F(AgentTest, AMalformedRequestIsRefusedAndTheAgentGoesOn) {
    const milliseconds limit(30000);
    for (const char* request : {"frobnicate", "read", "read x 1 100", "write 1 1 100 zz",
                                "open 1 sideways 00", "wait-trackers 1", "time-transactions 0"}) {
        EXPECT_TRUE(Remote().Call(request, limit).empty()) << request;
    }
    EXPECT_TRUE(Remote().Alive());
    EXPECT_EQ(Remote().EnumerateInterfaces().size(), 1u);
}

TEST_F(AgentTest, TheAgentWaitsForTheTrackersItIsToldOf) {
    EXPECT_TRUE(Remote().WaitForTrackers(1, milliseconds(5000)).has_value());
    m_rig.inner.Unplug("sim path with spaces/0");
    EXPECT_TRUE(Remote().WaitForTrackers(0, milliseconds(5000)).has_value());
    EXPECT_FALSE(Remote().WaitForTrackers(1, milliseconds(300)).has_value())
        << "no tracker comes back by itself";
    std::thread replug([&] {
        std::this_thread::sleep_for(milliseconds(200));
        m_rig.inner.Replug("sim path with spaces/0");
    });
    const std::optional<milliseconds> took = Remote().WaitForTrackers(1, milliseconds(10000));
    replug.join();
    ASSERT_TRUE(took.has_value());
    EXPECT_GE(took->count(), 150);
}

TEST_F(AgentTest, TheAgentTimesTransactionsAndGetParameter) {
    const std::optional<double> transaction = Remote().TimeTransactions(20);
    ASSERT_TRUE(transaction.has_value());
    EXPECT_GT(*transaction, 0);
    const uint64_t before = m_rig.tracker.CommandsTaken();
    const std::optional<double> get = Remote().TimeGetParameter();
    ASSERT_TRUE(get.has_value());
    EXPECT_GT(*get, 0);
    EXPECT_EQ(m_rig.tracker.CommandsTaken() - before, 53u);
}

TEST_F(AgentTest, AfterTheAgentEndsEveryCallFailsAtOnce) {
    std::unique_ptr<HidChannel> reader = OpenTracker(HidAccess::Read);
    ASSERT_NE(reader, nullptr);
    m_rig.loopback.End();
    EXPECT_FALSE(Remote().Alive());
    CancelEvent cancel;
    uint8_t report[kReportSize] = {};
    uint32_t transferred = 99;
    const auto start = SteadyTime::now();
    EXPECT_EQ(reader->Read(report, 20000, cancel, transferred), TransferStatus::Failed);
    EXPECT_LT(SteadyTime::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(Remote().EnumerateInterfaces().empty());
}

}  // namespace
}  // namespace quarnel::test
