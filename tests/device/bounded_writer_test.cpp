// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The bounded writer on a write function that blocks for as long as a test wants.
#include "device/bounded_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace quarnel {
namespace {

using Ms = std::chrono::milliseconds;
using SteadyTime = std::chrono::steady_clock;

// A device whose writes block until the test opens the gate, and which records what each
// write carried at the moment it went out.
struct GatedDevice {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = true;
    int result = static_cast<int>(kReportSize);
    int started = 0;
    std::vector<std::vector<uint8_t>> sent;

    int Write(const uint8_t* data, size_t size) {
        std::unique_lock lock(mutex);
        ++started;
        changed.notify_all();
        changed.wait(lock, [&] { return open; });
        sent.emplace_back(data, data + size);
        return result;
    }
    void Close() {
        std::lock_guard lock(mutex);
        open = false;
    }
    void Open() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
    // A bound against a hang, never a measurement.
    bool WaitStarted(int count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return started >= count; });
    }
    int Started() {
        std::lock_guard lock(mutex);
        return started;
    }
    size_t Sent() {
        std::lock_guard lock(mutex);
        return sent.size();
    }
};

// The write function owns a reference to the device, as a real one owns its handle.
BoundedWriter::WriteFn WriteTo(std::shared_ptr<GatedDevice> device) {
    return [device](const uint8_t* data, size_t size) { return device->Write(data, size); };
}

// Waits (at most 20 s, a bound against a hang) until `done` holds.
template <typename Done>
bool WaitFor(Done done) {
    const auto until = SteadyTime::now() + std::chrono::seconds(20);
    while (!done()) {
        if (SteadyTime::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(Ms(1));
    }
    return true;
}

// Whether the writer has let go of the device (only the test's own reference is left).
bool WaitReleased(const std::shared_ptr<GatedDevice>& device) {
    return WaitFor([&] { return device.use_count() == 1; });
}

// The time-out of a write the test gives up on.
constexpr uint32_t kStallMs = 150;
// The time-out of a write that must go through: far beyond any delay of the writer's
// thread on a loaded machine, and no cost, as a write that goes through returns at once.
constexpr uint32_t kGoesThroughMs = 60000;

// Writes `report` to a device that holds it, and gives up on the write only once the device
// has started it: the cancel comes after the device saw the write, however late the
// writer's thread runs. (A time-out could come first, and the write would then be
// withdrawn unsent.) A stuck write given up on is the same to the writer whether a
// time-out or a cancel ended its caller's wait.
TransferStatus GiveUpOnceStarted(BoundedWriter& writer, GatedDevice& device,
                                 const std::array<uint8_t, kReportSize>& report) {
    const int started = device.Started();
    CancelEvent cancel;
    std::thread canceller([&] {
        device.WaitStarted(started + 1);
        cancel.Set();
    });
    uint32_t n = 9;
    const TransferStatus status = writer.Write(report.data(), kGoesThroughMs, cancel, n);
    canceller.join();
    EXPECT_EQ(n, 0u);
    return status;
}

std::array<uint8_t, kReportSize> Report(uint8_t fill) {
    std::array<uint8_t, kReportSize> r;
    r.fill(fill);
    r[0] = 0;
    return r;
}

TEST(BoundedWriter, AWriteTheDeviceTakesIsDoneWithItsCount) {
    auto device = std::make_shared<GatedDevice>();
    BoundedWriter writer(WriteTo(device));
    CancelEvent cancel;
    uint32_t n = 0;
    const auto report = Report(0x11);
    EXPECT_EQ(writer.Write(report.data(), kGoesThroughMs, cancel, n), TransferStatus::Done);
    EXPECT_EQ(n, kReportSize);
    ASSERT_EQ(device->Sent(), 1u);
    EXPECT_TRUE(std::equal(report.begin(), report.end(), device->sent[0].begin()));
}

TEST(BoundedWriter, ADeviceErrorFailsTheWrite) {
    auto device = std::make_shared<GatedDevice>();
    device->result = -1;
    BoundedWriter writer(WriteTo(device));
    CancelEvent cancel;
    uint32_t n = 9;
    const auto report = Report(0x11);
    EXPECT_EQ(writer.Write(report.data(), kGoesThroughMs, cancel, n), TransferStatus::Failed);
    EXPECT_EQ(n, 0u);
}

TEST(BoundedWriter, AWriteTheDeviceDoesNotFinishIsGivenUpAfterTheTimeOut) {
    auto device = std::make_shared<GatedDevice>();
    device->Close();
    BoundedWriter writer(WriteTo(device));
    CancelEvent cancel;
    uint32_t n = 3;
    const auto report = Report(0x22);
    const auto start = SteadyTime::now();
    EXPECT_EQ(writer.Write(report.data(), kStallMs, cancel, n), TransferStatus::TimedOut);
    EXPECT_GE(SteadyTime::now() - start, Ms(kStallMs));
    EXPECT_EQ(n, 0u);
    device->Open();
}

TEST(BoundedWriter, AStuckWriteGivenUpOnNeverTouchesTheCallersBuffer) {
    auto device = std::make_shared<GatedDevice>();
    device->Close();
    BoundedWriter writer(WriteTo(device));
    auto report = Report(0x22);
    EXPECT_EQ(GiveUpOnceStarted(writer, *device, report), TransferStatus::Cancelled);

    // The caller reuses its buffer at once; the abandoned write still sends what it was
    // given, from the writer's own copy.
    report.fill(0x99);
    device->Open();
    ASSERT_TRUE(WaitFor([&] { return device->Sent() == 1; }));
    EXPECT_EQ(device->sent[0][1], 0x22);
}

TEST(BoundedWriter, AWriteQueuedBehindAStuckOneIsWithdrawnWhenItsTimeIsUp) {
    auto device = std::make_shared<GatedDevice>();
    device->Close();
    BoundedWriter writer(WriteTo(device));
    CancelEvent cancel;
    uint32_t n = 0;
    const auto first = Report(0x01);
    const auto second = Report(0x02);
    ASSERT_EQ(GiveUpOnceStarted(writer, *device, first), TransferStatus::Cancelled);
    EXPECT_EQ(writer.Write(second.data(), 20, cancel, n), TransferStatus::TimedOut);
    device->Open();
    // A third write goes through once the device moves again.
    const auto third = Report(0x03);
    EXPECT_EQ(writer.Write(third.data(), kGoesThroughMs, cancel, n), TransferStatus::Done);
    ASSERT_EQ(device->Sent(), 2u);
    EXPECT_EQ(device->sent[0][1], 0x01);
    EXPECT_EQ(device->sent[1][1], 0x03) << "the withdrawn second write was never sent";
}

TEST(BoundedWriter, AWriteQueuedBehindAShortStallStillCompletesWithinItsTimeOut) {
    auto device = std::make_shared<GatedDevice>();
    device->Close();
    BoundedWriter writer(WriteTo(device));
    CancelEvent cancel;
    uint32_t n = 0;
    const auto first = Report(0x01);
    ASSERT_EQ(GiveUpOnceStarted(writer, *device, first), TransferStatus::Cancelled);
    // Most likely while the second write waits behind the first; opened before it is
    // queued, the second is Done all the same.
    std::thread opener([&] {
        std::this_thread::sleep_for(Ms(30));
        device->Open();
    });
    const auto second = Report(0x02);
    EXPECT_EQ(writer.Write(second.data(), kGoesThroughMs, cancel, n), TransferStatus::Done);
    EXPECT_EQ(n, kReportSize);
    opener.join();
    EXPECT_EQ(device->Sent(), 2u);
}

TEST(BoundedWriter, ASetCancelEventSendsNothing) {
    auto device = std::make_shared<GatedDevice>();
    BoundedWriter writer(WriteTo(device));
    CancelEvent cancel;
    cancel.Set();
    uint32_t n = 4;
    const auto report = Report(0x11);
    EXPECT_EQ(writer.Write(report.data(), 2000, cancel, n), TransferStatus::Cancelled);
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(cancel.IsSet()) << "the caller resets it";
    cancel.Reset();
    EXPECT_EQ(writer.Write(report.data(), kGoesThroughMs, cancel, n), TransferStatus::Done);
    EXPECT_EQ(device->Sent(), 1u);
}

TEST(BoundedWriter, TheCancelEventEndsTheWaitForAStuckWrite) {
    auto device = std::make_shared<GatedDevice>();
    device->Close();
    BoundedWriter writer(WriteTo(device));
    CancelEvent cancel;
    // The cancel comes once the write is under way, so it is the wait that it ends.
    std::thread canceller([&] {
        device->WaitStarted(1);
        cancel.Set();
    });
    uint32_t n = 0;
    const auto report = Report(0x11);
    const auto start = SteadyTime::now();
    EXPECT_EQ(writer.Write(report.data(), 60000, cancel, n), TransferStatus::Cancelled);
    EXPECT_LT(SteadyTime::now() - start, std::chrono::seconds(30));
    canceller.join();
    device->Open();
}

TEST(BoundedWriter, DestroyingItDoesNotWaitForAStuckWriteAndTheDeviceGoesWhenItReturns) {
    auto device = std::make_shared<GatedDevice>();
    device->Close();
    {
        BoundedWriter writer(WriteTo(device));
        ASSERT_EQ(GiveUpOnceStarted(writer, *device, Report(0x11)), TransferStatus::Cancelled);
    }
    EXPECT_GT(device.use_count(), 1) << "the stuck write still holds the device";
    device->Open();
    EXPECT_TRUE(WaitReleased(device));
    EXPECT_EQ(device->Sent(), 1u);
}

TEST(BoundedWriter, DestroyingAnIdleWriterReleasesTheDevice) {
    auto device = std::make_shared<GatedDevice>();
    { BoundedWriter writer(WriteTo(device)); }
    EXPECT_TRUE(WaitReleased(device));
    EXPECT_EQ(device->Sent(), 0u);
}

}  // namespace
}  // namespace quarnel
