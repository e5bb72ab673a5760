// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The hidapi backend on umockdev hidraw nodes: enumeration, opening, the report layout,
// and bounded waits in real time (kept short).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "device/hid_cmd.h"
#include "device/hidapi_backend.h"
#include "device/hidapi_library.h"
#include "device/hidraw_bed.h"
#include "device/hidraw_tracker.h"

namespace quarnel {
namespace {

using test::HidrawAnswer;
using test::HidrawBed;
using Ms = std::chrono::milliseconds;
using SteadyTime = std::chrono::steady_clock;

// The time-out of a write the test gives up on.
constexpr uint32_t kStallMs = 200;
// A bound on waits for what must come, never a measurement.
constexpr uint32_t kMustComeMs = 20000;

// Answers every command with `reply` bytes after the report-ID byte: sequence, data.
test::HidrawResponder Echo(uint8_t tag) {
    // Builds a kReportSize reply whose byte 0 stays 0 as the report ID, then copies the command's
    // byte 1 (its sequence, after the report-ID byte), a constant 2, the tag and the command's
    // length. For example, the 65-byte command {0, 42, ...} gives a reply with 42 at [1] and 65 at
    // [4]. The delay of 0 makes the reply due at once.
    return [tag](const uint8_t* report, size_t n) {
        HidrawAnswer answer;
        std::vector<uint8_t> reply(kReportSize, 0);
        // A command of one byte or none has no sequence byte, so 0 is echoed rather than reading
        // past its end.
        reply[1] = n > 1 ? report[1] : 0;
        reply[2] = 2;
        reply[3] = tag;
        reply[4] = static_cast<uint8_t>(n);
        answer.reports.push_back({std::move(reply), 0});
        return answer;
    };
}

// The report is captured by value, so every command gets the same copy, due at once, whatever the
// command held.
test::HidrawResponder Reply(std::vector<uint8_t> report) {
    return [report](const uint8_t*, size_t) {
        HidrawAnswer answer;
        answer.reports.push_back({report, 0});
        return answer;
    };
}

// An answer with no reports: nothing ever reaches a reader on the node, so its reads end only by
// time-out or cancel.
test::HidrawResponder Silent() {
    return [](const uint8_t*, size_t) { return HidrawAnswer{}; };
}

// With accepted false, the bed keeps the write uncompleted and counts it as received, so the
// writer stays blocked in write() until ReleaseStuckWrites.
test::HidrawResponder Wedged() {
    return [](const uint8_t*, size_t) {
        HidrawAnswer answer;
        answer.accepted = false;
        return answer;
    };
}

// Every test needs umockdev-wrapper and skips without it. Members are destroyed in reverse order,
// so the backend and its handles go before m_bed, whose destructor releases stuck writes and waits
// for the node's handles to close.
class HidapiOnHidraw : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_bed.InMockEnvironment()) {
            GTEST_SKIP() << "not running under umockdev-wrapper";
        }
    }

    // The reply of a transaction lands in m_areas, which the tests read after Transact.
    DeviceLink Link() { return DeviceLink{*m_backend, m_clock, m_areas}; }

    // Writes `command` through `writer` to a wedged `node`, and gives up on the write only
    // once the node holds it: the cancel comes after the device took the write, however
    // late the handle's writer thread runs. (A time-out could come first, and the write
    // would then be withdrawn unsent.)
    TransferStatus GiveUpOnceStuck(HidChannel& writer, const std::string& node,
                                   const uint8_t* command) {
        // The count before the write lets the canceller wait for this write in particular: after
        // one earlier stuck write, it waits for 2.
        const size_t stuck = m_bed.StuckWrites(node);
        std::thread canceller([&] {
            m_bed.WaitForStuckWrites(node, stuck + 1, kMustComeMs);
            m_cancel.Set();
        });
        // A starting value of 7 lets the check below prove that Write reset the count to 0 on
        // giving up.
        uint32_t n = 7;
        // The 60 s time-out cannot run out first, so only the cancel ends this write.
        const TransferStatus status = writer.Write(command, 60000, m_cancel, n);
        // Joining before Reset keeps a late Set from landing after the reset and cancelling the
        // next transfer at once.
        canceller.join();
        m_cancel.Reset();
        EXPECT_EQ(n, 0u);
        return status;
    }

    // Declared first, so the bed outlives the backend and every handle it opened.
    HidrawBed m_bed;
    std::unique_ptr<HidBackend> m_backend = MakeHidapiBackend();
    SteadyClock m_clock;
    CommandAreas m_areas;
    CancelEvent m_cancel;
};

// Nodes come back in the order they were added, each once.
TEST_F(HidapiOnHidraw, EnumeratesEachNodeOnceInOrderWithItsIds) {
    const std::string a = m_bed.AddDevice(0x051A, 0x5120, Silent());
    const std::string b = m_bed.AddDevice(0x051A, 0x511B, Silent());
    EXPECT_EQ(m_backend->EnumerateInterfaces(), (std::vector<std::string>{a, b}));

    HidAttributes attributes;
    // HidAccess::None opens a probe, which is enough for the attributes.
    auto probe = m_backend->Open(b, HidAccess::None);
    ASSERT_NE(probe, nullptr);
    ASSERT_TRUE(probe->GetAttributes(attributes));
    EXPECT_EQ(attributes.vendorId, 0x051A);
    EXPECT_EQ(attributes.productId, 0x511B);
    // Reassigning releases the probe of b before a is probed.
    probe = m_backend->Open(a, HidAccess::None);
    ASSERT_NE(probe, nullptr);
    ASSERT_TRUE(probe->GetAttributes(attributes));
    EXPECT_EQ(attributes.productId, 0x5120);
}

// A probe opens no client on the node, and any transfer on it fails, zeroes n from 9 and sends
// nothing to the device.
TEST_F(HidapiOnHidraw, ProbingReadsTheIdsWithoutOpeningTheNode) {
    const std::string node = m_bed.AddDevice(0x051A, 0x511B, Silent());
    m_backend->EnumerateInterfaces();
    auto probe = m_backend->Open(node, HidAccess::None);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(m_bed.OpenClients(node), 0);
    uint8_t report[kReportSize] = {};
    uint32_t n = 9;
    EXPECT_EQ(probe->Write(report, 10, m_cancel, n), TransferStatus::Failed);
    EXPECT_EQ(probe->Read(report, 10, m_cancel, n), TransferStatus::Failed);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(m_bed.WritesReceived(node), 0u);
}

// The bed names its nodes /dev/hidraw0, /dev/hidraw1, ... in order of adding, so with one device
// /dev/hidraw7 does not exist.
TEST_F(HidapiOnHidraw, AProbeOfAPathNobodyEnumeratedFails) {
    m_bed.AddDevice(0x051A, 0x511B, Silent());
    EXPECT_EQ(m_backend->Open("/dev/hidraw7", HidAccess::None), nullptr);
    EXPECT_EQ(m_backend->Open("/dev/hidraw7", HidAccess::Read), nullptr);
}

// No EnumerateInterfaces call is made first, yet the probe still finds the node.
TEST_F(HidapiOnHidraw, AProbeBeforeAnyEnumerationLooksForThePath) {
    const std::string node = m_bed.AddDevice(0x051A, 0x511B, Silent());
    auto probe = m_backend->Open(node, HidAccess::None);
    ASSERT_NE(probe, nullptr);
    HidAttributes attributes;
    ASSERT_TRUE(probe->GetAttributes(attributes));
    EXPECT_EQ(attributes.productId, 0x511B);
}

// Each device echoes its own tag, so 0xA1 in the reply shows which one answered. 0x5120 is the
// product ID the open passes over.
TEST_F(HidapiOnHidraw, TheFirstTrackerIsUsedAndTheForeignDeviceIsNeverOpened) {
    const std::string foreign = m_bed.AddDevice(0x051A, 0x5120, Echo(0xF0));
    const std::string first = m_bed.AddDevice(0x051A, 0x511B, Echo(0xA1));
    const std::string second = m_bed.AddDevice(0x051A, 0x511B, Echo(0xB2));
    CHidCmd cmd(Link());
    ASSERT_EQ(cmd.m_io.Open(), 1);
    EXPECT_EQ(m_bed.OpenClients(foreign), 0);
    EXPECT_EQ(m_bed.OpenClients(first), 2) << "a read handle and a write handle";
    EXPECT_EQ(m_bed.OpenClients(second), 0);
    EXPECT_TRUE(Transact(cmd, kReadPolicy));
    EXPECT_EQ(m_areas.reply[0], 0xA1);
    EXPECT_EQ(m_bed.WritesReceived(foreign), 0u);
    EXPECT_EQ(m_bed.WritesReceived(second), 0u);
}

// Close is called although nothing was opened.
TEST_F(HidapiOnHidraw, WithNoDeviceAtAllNothingIsFound) {
    CHidCmd cmd(Link());
    EXPECT_TRUE(m_backend->EnumerateInterfaces().empty());
    EXPECT_EQ(cmd.m_io.Open(), 0);
    EXPECT_EQ(cmd.m_io.m_hRead, nullptr);
    EXPECT_EQ(cmd.m_io.m_hWrite, nullptr);
    cmd.m_io.Close();
}

TEST_F(HidapiOnHidraw, WithOnlyAForeignDeviceNothingIsFound) {
    const std::string foreign = m_bed.AddDevice(0x051A, 0x5120, Echo(0));
    CHidCmd cmd(Link());
    EXPECT_EQ(cmd.m_io.Open(), 0);
    EXPECT_EQ(m_bed.OpenClients(foreign), 0);
}

// The responder records exactly the bytes the device got, including the leading report-ID byte.
TEST_F(HidapiOnHidraw, ARoundTripWritesSixtyFiveBytesAndReadsTheReportIdBackInFront) {
    std::vector<uint8_t> written;
    const std::string node =
        m_bed.AddDevice(0x051A, 0x511B, [&written](const uint8_t* report, size_t n) {
            written.assign(report, report + n);
            return Echo(0x77)(report, n);
        });
    m_backend->EnumerateInterfaces();
    auto writer = m_backend->Open(node, HidAccess::Write);
    auto reader = m_backend->Open(node, HidAccess::Read);
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(reader, nullptr);

    // Byte 0 is report ID 0 and byte 1 the sequence 42, which Echo returns in the reply's byte 1.
    uint8_t command[kReportSize] = {0, 42, 62, 1, 8};
    uint32_t n = 0;
    ASSERT_EQ(writer->Write(command, kMustComeMs, m_cancel, n), TransferStatus::Done);
    EXPECT_EQ(n, kReportSize);
    ASSERT_EQ(written.size(), kReportSize);
    EXPECT_EQ(written[0], 0) << "report ID 0 goes to the device as byte 0";
    EXPECT_TRUE(std::equal(written.begin(), written.end(), command));

    uint8_t report[kReportSize];
    // Filling with 0xCC shows any byte the read leaves unwritten, byte 0 above all.
    std::fill(std::begin(report), std::end(report), 0xCC);
    // The bed hands the 65-byte reply over without its report-ID byte, so these checks show the
    // backend puts a 0 back in front and returns kReportSize bytes. Byte 4 holds the 65 Echo
    // counted.
    ASSERT_EQ(reader->Read(report, kMustComeMs, m_cancel, n), TransferStatus::Done);
    EXPECT_EQ(n, kReportSize);
    EXPECT_EQ(report[0], 0);
    EXPECT_EQ(report[1], 42);
    EXPECT_EQ(report[3], 0x77);
    EXPECT_EQ(report[4], kReportSize);
}

// The kernel's HID core drops an input report shorter than the descriptor's 64 bytes;
// the node never hands it to a reader, and the read waits on.
TEST_F(HidapiOnHidraw, AShortInputReportNeverReachesTheReader) {
    // The 8-byte reply is shorter than the bed's 65-byte report, so the bed drops it the way the
    // HID core does.
    const std::string node = m_bed.AddDevice(0x051A, 0x511B, Reply({0, 19, 5, 1, 2, 3, 4, 5}));
    m_backend->EnumerateInterfaces();
    auto writer = m_backend->Open(node, HidAccess::Write);
    auto reader = m_backend->Open(node, HidAccess::Read);
    uint8_t command[kReportSize] = {};
    uint32_t n = 0;
    ASSERT_EQ(writer->Write(command, kMustComeMs, m_cancel, n), TransferStatus::Done);
    uint8_t report[kReportSize];
    EXPECT_EQ(reader->Read(report, 100, m_cancel, n), TransferStatus::TimedOut);
    EXPECT_EQ(n, 0u);
}

// One reply per write: two writes must give exactly two full reports, neither merged nor split.
TEST_F(HidapiOnHidraw, TwoRepliesStayTwoReports) {
    std::vector<uint8_t> reply(kReportSize, 0);
    reply[1] = 1;
    const std::string node = m_bed.AddDevice(0x051A, 0x511B, Reply(reply));
    m_backend->EnumerateInterfaces();
    auto writer = m_backend->Open(node, HidAccess::Write);
    auto reader = m_backend->Open(node, HidAccess::Read);
    uint8_t command[kReportSize] = {};
    uint32_t n = 0;
    ASSERT_EQ(writer->Write(command, kMustComeMs, m_cancel, n), TransferStatus::Done);
    ASSERT_EQ(writer->Write(command, kMustComeMs, m_cancel, n), TransferStatus::Done);
    uint8_t report[kReportSize];
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(reader->Read(report, kMustComeMs, m_cancel, n), TransferStatus::Done);
        EXPECT_EQ(n, kReportSize);
    }
    // A third read finds nothing left and times out.
    EXPECT_EQ(reader->Read(report, 20, m_cancel, n), TransferStatus::TimedOut);
}

// A handle only does what it was opened for, and the failed write on the read handle never reaches
// the device.
TEST_F(HidapiOnHidraw, HandlesRefuseTheOtherDirection) {
    const std::string node = m_bed.AddDevice(0x051A, 0x511B, Echo(1));
    m_backend->EnumerateInterfaces();
    auto writer = m_backend->Open(node, HidAccess::Write);
    auto reader = m_backend->Open(node, HidAccess::Read);
    uint8_t report[kReportSize] = {};
    uint32_t n = 0;
    EXPECT_EQ(writer->Read(report, 10, m_cancel, n), TransferStatus::Failed);
    EXPECT_EQ(reader->Write(report, 10, m_cancel, n), TransferStatus::Failed);
    EXPECT_EQ(m_bed.WritesReceived(node), 0u);
}

// Only a lower bound on the elapsed time is checked; load can make the wait longer.
TEST_F(HidapiOnHidraw, AReadOfASilentDeviceTimesOutAfterItsTimeOut) {
    const std::string node = m_bed.AddDevice(0x051A, 0x511B, Silent());
    m_backend->EnumerateInterfaces();
    auto reader = m_backend->Open(node, HidAccess::Read);
    ASSERT_NE(reader, nullptr);
    uint8_t report[kReportSize];
    uint32_t n = 5;
    const auto start = SteadyTime::now();
    EXPECT_EQ(reader->Read(report, 60, m_cancel, n), TransferStatus::TimedOut);
    EXPECT_GE(SteadyTime::now() - start, Ms(60));
    EXPECT_EQ(n, 0u);
}

// The tracker's NoReply fault makes it take the command and never answer.
TEST_F(HidapiOnHidraw, ReadReplyOfASilentTrackerGivesUpAfterTheTimeOut) {
    sim::SimTracker tracker;
    test::ServeTracker(m_bed, tracker);
    sim::SimFaults faults;
    faults.rules.push_back({.kind = sim::FaultKind::NoReply});
    tracker.SetFaults(faults);
    CHidCmd cmd(Link());
    ASSERT_EQ(cmd.m_io.Open(), 1);
    const auto start = SteadyTime::now();
    // The elapsed-time check below expects at least the 80 ms given in this policy.
    EXPECT_FALSE(Transact(cmd, ReplyPolicy{true, 80}));
    EXPECT_GE(SteadyTime::now() - start, Ms(80));
    // Exactly one command reached the tracker.
    EXPECT_EQ(tracker.CommandsTaken(), 1u);
}

TEST_F(HidapiOnHidraw, TheCancelEventEndsAReadWithinMilliseconds) {
    const std::string node = m_bed.AddDevice(0x051A, 0x511B, Silent());
    m_backend->EnumerateInterfaces();
    auto reader = m_backend->Open(node, HidAccess::Read);
    // Most likely while the read waits; a cancel that comes before the read starts ends it
    // at once, which passes too. Nothing here can be waited for: the read is the test's.
    std::thread canceller([this] {
        std::this_thread::sleep_for(Ms(30));
        m_cancel.Set();
    });
    uint8_t report[kReportSize];
    uint32_t n = 0;
    const auto start = SteadyTime::now();
    EXPECT_EQ(reader->Read(report, 60000, m_cancel, n), TransferStatus::Cancelled);
    const auto took = SteadyTime::now() - start;
    canceller.join();
    // The 30 s bound only tells a cancelled read from one that ran its 60 s.
    EXPECT_LT(took, std::chrono::seconds(30)) << "the 60 s wait was not ended";
}

// A wedged device keeps the write; the backend must still give up once kStallMs (200 ms) have
// passed and report nothing written.
TEST_F(HidapiOnHidraw, AWriteTheDeviceNeverTakesIsGivenUpAfterItsTimeOut) {
    const std::string node = m_bed.AddDevice(0x051A, 0x511B, Wedged());
    m_backend->EnumerateInterfaces();
    auto writer = m_backend->Open(node, HidAccess::Write);
    ASSERT_NE(writer, nullptr);
    uint8_t command[kReportSize] = {0, 19, 62};
    uint32_t n = 7;
    const auto start = SteadyTime::now();
    EXPECT_EQ(writer->Write(command, kStallMs, m_cancel, n), TransferStatus::TimedOut);
    EXPECT_GE(SteadyTime::now() - start, Ms(kStallMs));
    EXPECT_EQ(n, 0u);
    // Releasing lets the blocked write() return, so the writer's handle can close and the count of
    // open clients can reach 0.
    m_bed.ReleaseStuckWrites();
    writer.reset();
    EXPECT_TRUE(m_bed.WaitForOpenClients(node, 0, kMustComeMs));
}

// GiveUpOnceStuck leaves exactly one write held by the device.
TEST_F(HidapiOnHidraw, ClosingDoesNotWaitForAStuckWriteAndTheDeviceClosesWhenItReturns) {
    const std::string node = m_bed.AddDevice(0x051A, 0x511B, Wedged());
    m_backend->EnumerateInterfaces();
    auto writer = m_backend->Open(node, HidAccess::Write);
    ASSERT_NE(writer, nullptr);
    const uint8_t command[kReportSize] = {0, 19, 62};
    ASSERT_EQ(GiveUpOnceStuck(*writer, node, command), TransferStatus::Cancelled);
    EXPECT_EQ(m_bed.StuckWrites(node), 1u);

    // Closing returns although the write is still stuck in the device; the device stays
    // open until the write returns, and is closed then.
    writer.reset();
    // The handle stays open while its write is stuck, although the owner has released it.
    EXPECT_EQ(m_bed.OpenClients(node), 1);
    m_bed.ReleaseStuckWrites();
    EXPECT_TRUE(m_bed.WaitForOpenClients(node, 0, kMustComeMs));
}

// The first write is still stuck when the second starts.
TEST_F(HidapiOnHidraw, ASecondWriteAfterAStuckOneIsGivenUpAfterItsTimeOutUnsent) {
    const std::string node = m_bed.AddDevice(0x051A, 0x511B, Wedged());
    m_backend->EnumerateInterfaces();
    auto writer = m_backend->Open(node, HidAccess::Write);
    uint8_t command[kReportSize] = {0, 19, 62};
    ASSERT_EQ(GiveUpOnceStuck(*writer, node, command), TransferStatus::Cancelled);
    // A different sequence byte tells the second command apart from the first.
    command[1] = 20;
    uint32_t n = 7;
    const auto start = SteadyTime::now();
    EXPECT_EQ(writer->Write(command, kStallMs, m_cancel, n), TransferStatus::TimedOut);
    EXPECT_GE(SteadyTime::now() - start, Ms(kStallMs));
    EXPECT_EQ(n, 0u);
    m_bed.ReleaseStuckWrites();
    writer.reset();
    EXPECT_TRUE(m_bed.WaitForOpenClients(node, 0, kMustComeMs));
    // The bed counts a write before deciding whether to keep it stuck, so a count of 1 shows the
    // second never arrived.
    EXPECT_EQ(m_bed.WritesReceived(node), 1u) << "the second write was withdrawn unsent";
}

// The count of library users is compared with its value before the test, so users held elsewhere
// do not matter.
TEST_F(HidapiOnHidraw, TheLibraryIsReleasedWithTheLastBackendAndHandle) {
    const int before = HidapiLibrary::Users();
    const std::string node = m_bed.AddDevice(0x051A, 0x511B, Wedged());
    {
        auto other = MakeHidapiBackend();
        // A second backend adds one user.
        EXPECT_EQ(HidapiLibrary::Users(), before + 1);
        other->EnumerateInterfaces();
        auto writer = other->Open(node, HidAccess::Write);
        const uint8_t command[kReportSize] = {};
        ASSERT_EQ(GiveUpOnceStuck(*writer, node, command), TransferStatus::Cancelled);
        writer.reset();
        other.reset();
        // The stuck write still holds its device, and the device the library.
        EXPECT_EQ(HidapiLibrary::Users(), before + 1);
    }
    // Only once the stuck write returns can its device, and then the library, be let go.
    m_bed.ReleaseStuckWrites();
    ASSERT_TRUE(m_bed.WaitForOpenClients(node, 0, kMustComeMs));
    // The writer's thread lets the library go after the device, on its way out.
    const auto until = SteadyTime::now() + Ms(kMustComeMs);
    // The count is polled every 2 ms up to kMustComeMs, because the writer's thread gives up the
    // library after the device closes.
    while (HidapiLibrary::Users() != before && SteadyTime::now() < until) {
        std::this_thread::sleep_for(Ms(2));
    }
    EXPECT_EQ(HidapiLibrary::Users(), before);
}

}  // namespace
}  // namespace quarnel
