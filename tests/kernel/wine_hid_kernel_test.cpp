// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// What the Windows build's HID path gets from Wine's HID stack, on the real kernel's USB
// stack: the report-ID byte, the queues of the open handles, a short report, an unplug and
// how long Wine takes to show a tracker. The same questions the hidraw contract
// (hidraw_contract_suite.h) asks of the kernel's node, asked here through the Windows
// build's hidapi backend (the HID agent under Wine), where the answers differ.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <thread>

#include "device/hidapi_backend.h"
#include "device/tracker_paths.h"
#include "kernel/gadget_host.h"
#include "kernel/wine_session.h"
#include "support/item_read.h"
#include "wine/agent_protocol.h"

namespace quarnel::test {
namespace {

using std::chrono::milliseconds;
using SteadyTime = std::chrono::steady_clock;

// A bound on waits for what must come, never a measurement.
constexpr uint32_t kWaitMs = 10000;

// A gadget tracker of its own for each case, on the second controller, shown to Windows
// programs by Wine before the case begins and gone again after it.
class WineHidStack : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* why = WineGadgetSkipReason()) {
            GTEST_SKIP() << why;
        }
        ASSERT_TRUE(SharedWineAgent().Running()) << "the HID agent did not start under Wine";
        const std::vector<std::string> before = FindTrackerPaths(Remote());
        m_host = std::make_unique<GadgetHost>(m_tracker, "dummy_udc.1");
        std::string error;
        ASSERT_TRUE(m_host->Plug(error)) << error;
        const auto plugged = SteadyTime::now();
        const std::optional<milliseconds> seen =
            Remote().WaitForTrackers(before.size() + 1, kWineSeesPlug);
        ASSERT_TRUE(seen.has_value()) << "Wine did not show the gadget tracker";
        m_seenAfter = std::chrono::duration_cast<milliseconds>(SteadyTime::now() - plugged);
        for (const std::string& path : FindTrackerPaths(Remote())) {
            if (std::find(before.begin(), before.end(), path) == before.end()) {
                m_path = path;
            }
        }
        ASSERT_FALSE(m_path.empty());
        m_others = before.size();
    }

    void TearDown() override {
        m_channels.clear();
        if (m_host && m_host->Plugged()) {
            std::string error;
            EXPECT_TRUE(m_host->Unplug(error)) << error;
        }
        if (m_host) {
            EXPECT_TRUE(Remote().WaitForTrackers(m_others, kWineSeesPlug).has_value())
                << "Wine still shows the unplugged tracker";
        }
    }

    wine::RemoteHidBackend& Remote() { return SharedWineAgent().Backend(); }

    HidChannel* Open(HidAccess access) {
        std::unique_ptr<HidChannel> channel = Remote().Open(m_path, access);
        if (!channel) {
            return nullptr;
        }
        m_channels.push_back(std::move(channel));
        return m_channels.back().get();
    }

    // Writes "read item 8" with sequence `seq`: the report-ID byte 0, then 64 data bytes.
    TransferStatus WriteCommand(HidChannel& writer, uint8_t seq, uint32_t* taken = nullptr) {
        CommandAreas areas;
        PutItemRead(areas, 8);
        uint8_t report[kReportSize] = {0, seq, 62};
        std::copy(areas.payload.begin(), areas.payload.begin() + 62, report + 3);
        uint32_t transferred = 0;
        const TransferStatus status = writer.Write(report, kWaitMs, m_cancel, transferred);
        if (taken != nullptr) {
            *taken = transferred;
        }
        return status;
    }

    // The next report on `reader`, empty when none comes within `waitMs`.
    std::vector<uint8_t> ReadReport(HidChannel& reader, uint32_t waitMs = kWaitMs) {
        std::vector<uint8_t> report(kReportSize);
        uint32_t transferred = 0;
        if (reader.Read(report.data(), waitMs, m_cancel, transferred) != TransferStatus::Done) {
            return {};
        }
        report.resize(transferred);
        return report;
    }

    static void Fact(const std::string& name, const std::string& value) {
        ::testing::Test::RecordProperty(name, value);
        std::cout << "fact: " << name << " = " << value << std::endl;
    }

    sim::SimTracker m_tracker{sim::FactoryState()};
    std::unique_ptr<GadgetHost> m_host;
    std::string m_path;
    size_t m_others = 0;
    milliseconds m_seenAfter{0};
    CancelEvent m_cancel;
    std::vector<std::unique_ptr<HidChannel>> m_channels;
};

TEST_F(WineHidStack, ATrackerIsShownSecondsAfterItIsPlugged) {
    Fact("shown_after_plug_ms", std::to_string(m_seenAfter.count()));
    EXPECT_FALSE(Remote().EnumerateInterfaces().empty());
    Fact("enumeration_ms", std::to_string(Remote().LastEnumeration().count()));
    // Windows names the interface after the USB IDs and the device's serial number.
    EXPECT_NE(m_path.find("vid_051a&pid_511b"), std::string::npos) << m_path;
    EXPECT_NE(m_path.find("dummy_udc.1"), std::string::npos) << m_path;
    Fact("path", m_path);
}

TEST_F(WineHidStack, TheReportIdByteGoesOutStrippedAndComesBackInFront) {
    HidChannel* writer = Open(HidAccess::Write);
    HidChannel* reader = Open(HidAccess::Read);
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(reader, nullptr);
    uint32_t taken = 0;
    ASSERT_EQ(WriteCommand(*writer, 19, &taken), TransferStatus::Done);
    EXPECT_EQ(taken, 65u) << "the count includes the report-ID byte";
    const std::vector<uint8_t> reply = ReadReport(*reader);
    ASSERT_EQ(reply.size(), 65u) << "the report-ID byte in front of the 64 data bytes";
    EXPECT_EQ(reply[0], 0);
    EXPECT_EQ(reply[1], 19);

    // The device received the 64 data bytes, shown in the host's layout with the ID first.
    const std::vector<sim::TranscriptEntry> transcript = m_tracker.Transcript();
    ASSERT_FALSE(transcript.empty());
    ASSERT_EQ(transcript.front().bytes.size(), 65u);
    EXPECT_EQ(transcript.front().bytes[0], 0);
    EXPECT_EQ(transcript.front().bytes[1], 19);
    EXPECT_EQ(transcript.front().bytes[2], 62);
}

TEST_F(WineHidStack, EveryOpenReadHandleReceivesEveryInputReport) {
    HidChannel* writer = Open(HidAccess::Write);
    HidChannel* first = Open(HidAccess::Read);
    HidChannel* second = Open(HidAccess::Read);
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(WriteCommand(*writer, 19), TransferStatus::Done);
    const std::vector<uint8_t> atFirst = ReadReport(*first);
    const std::vector<uint8_t> atSecond = ReadReport(*second);
    ASSERT_EQ(atFirst.size(), 65u);
    EXPECT_EQ(atFirst[1], 19);
    EXPECT_EQ(atSecond, atFirst) << "each handle gets its own copy";
}

// hidapi asks for 64 input buffers per handle (HidD_SetNumInputBuffers); a full queue drops
// its oldest report, as the simulated tracker's backend models it. (The kernel's hidraw
// node keeps its first 63 instead.) Wine 8.0 hands out the oldest report it kept last: the
// order within a queue that ran over is not relied on. A handle opened for reading keeps a
// read waiting from its open (read_ahead.h), which takes the first report; the queue
// behind it keeps the newest 64 of the others.
TEST_F(WineHidStack, AHandleNobodyReadsKeepsItsNewest64Reports) {
    HidChannel* writer = Open(HidAccess::Write);
    HidChannel* talker = Open(HidAccess::Read);
    HidChannel* idle = Open(HidAccess::Read);
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(talker, nullptr);
    ASSERT_NE(idle, nullptr);
    constexpr int kCommands = 100;
    constexpr int kKept = 64;
    for (int i = 0; i < kCommands; ++i) {
        const uint8_t seq = static_cast<uint8_t>(i % 128);
        ASSERT_EQ(WriteCommand(*writer, seq), TransferStatus::Done) << "command " << i;
        const std::vector<uint8_t> reply = ReadReport(*talker);
        ASSERT_EQ(reply.size(), 65u) << "command " << i;
        ASSERT_EQ(reply[1], seq) << "command " << i;
    }
    std::vector<int> kept;
    for (;;) {
        const std::vector<uint8_t> report = ReadReport(*idle, 500);
        if (report.empty()) {
            break;
        }
        kept.push_back(report.at(1));
    }
    std::string list;
    for (int seq : kept) {
        list += std::to_string(seq) + " ";
    }
    Fact("idle_handle_kept", list);
    std::vector<int> firstAndNewest = {0};
    for (int seq = kCommands - kKept; seq < kCommands; ++seq) {
        firstAndNewest.push_back(seq);
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, firstAndNewest);
}

// The kernel's HID core drops an input report shorter than the descriptor's 64 bytes, so
// Wine never sees it: the read waits on, and the next whole report comes through.
TEST_F(WineHidStack, AShortInputReportNeverArrivesAndTheNextOneDoes) {
    sim::SimFaults faults;
    faults.rules.push_back({.kind = sim::FaultKind::ShortReport, .count = 1, .length = 4});
    m_tracker.SetFaults(faults);
    HidChannel* writer = Open(HidAccess::Write);
    HidChannel* reader = Open(HidAccess::Read);
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(WriteCommand(*writer, 19), TransferStatus::Done);
    EXPECT_EQ(ReadReport(*reader, 500), std::vector<uint8_t>{});
    ASSERT_EQ(WriteCommand(*writer, 20), TransferStatus::Done);
    const std::vector<uint8_t> reply = ReadReport(*reader);
    ASSERT_EQ(reply.size(), 65u);
    EXPECT_EQ(reply[1], 20);
}

// A reply already in a handle's queue when the tracker is unplugged. The two stacks part
// here: hidapi on the kernel's hidraw node polls first and gives up on the node's hang-up,
// though the kernel still holds the reply; Wine keeps its own copy and hands it over until
// it has heard of the unplug. Which one a read meets is a race with the unplug's news, so
// what holds on both is asked: the reply comes whole or the read fails, without waiting
// for its time-out, and the read after it fails.
TEST_F(WineHidStack, AReplyQueuedBeforeAnUnplugComesWholeOrTheReadFails) {
    HidChannel* writer = Open(HidAccess::Write);
    HidChannel* reader = Open(HidAccess::Read);
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(reader, nullptr);
    std::unique_ptr<HidBackend> linux = MakeHidapiBackend();
    std::unique_ptr<HidChannel> linuxReader = linux->Open(m_host->HidrawNode(), HidAccess::Read);
    ASSERT_NE(linuxReader, nullptr);
    ASSERT_EQ(WriteCommand(*writer, 19), TransferStatus::Done);
    // The tracker has sent its reply; give both hosts time to queue it.
    for (int i = 0; i < 500 && m_tracker.Transcript().size() < 2; ++i) {
        std::this_thread::sleep_for(milliseconds(10));
    }
    ASSERT_EQ(m_tracker.Transcript().size(), 2u) << "the command and its reply";
    std::this_thread::sleep_for(milliseconds(2000));
    std::string error;
    ASSERT_TRUE(m_host->Unplug(error)) << error;

    std::string seen;
    for (HidChannel* channel : {linuxReader.get(), reader}) {
        const char* stack = channel == reader ? "Wine" : "hidraw";
        uint8_t report[kReportSize] = {};
        uint32_t transferred = 0;
        const TransferStatus first = channel->Read(report, kWaitMs, m_cancel, transferred);
        EXPECT_TRUE(first == TransferStatus::Done || first == TransferStatus::Failed)
            << stack << ": " << wine::StatusWord(first);
        if (first == TransferStatus::Done) {
            EXPECT_EQ(report[1], 19) << stack << ": the queued reply, not another";
        }
        const TransferStatus next = channel->Read(report, kWaitMs, m_cancel, transferred);
        EXPECT_EQ(next, TransferStatus::Failed) << stack << ": " << wine::StatusWord(next);
        seen += std::string(seen.empty() ? "" : ", ") + stack + " " + wine::StatusWord(first);
    }
    Fact("queued_reply_after_unplug", seen);
}

TEST_F(WineHidStack, AtAnUnplugAWaitingReadEndsAndTheHandlesFail) {
    HidChannel* writer = Open(HidAccess::Write);
    HidChannel* reader = Open(HidAccess::Read);
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(WriteCommand(*writer, 19), TransferStatus::Done);
    ASSERT_EQ(ReadReport(*reader).size(), 65u);

    // The agent answers one request at a time: the read waits there while this thread
    // pulls the plug.
    constexpr uint32_t kLongReadMs = 20000;
    TransferStatus readStatus = TransferStatus::Done;
    milliseconds readTook{0};
    std::thread waiting([&] {
        uint8_t report[kReportSize];
        uint32_t transferred = 0;
        const auto start = SteadyTime::now();
        readStatus = reader->Read(report, kLongReadMs, m_cancel, transferred);
        readTook = std::chrono::duration_cast<milliseconds>(SteadyTime::now() - start);
    });
    std::this_thread::sleep_for(milliseconds(1000));
    const auto unplugged = SteadyTime::now();
    std::string error;
    ASSERT_TRUE(m_host->Unplug(error)) << error;
    waiting.join();
    const auto afterUnplug =
        std::chrono::duration_cast<milliseconds>(SteadyTime::now() - unplugged);
    Fact("read_at_unplug", std::string(wine::StatusWord(readStatus)) + " after " +
                               std::to_string(readTook.count()) + " ms, " +
                               std::to_string(afterUnplug.count()) + " ms after the unplug");
    EXPECT_EQ(readStatus, TransferStatus::Failed) << "the waiting read fails";
    EXPECT_LT(readTook.count(), kLongReadMs) << "and does not wait for its time-out";

    uint32_t taken = 99;
    EXPECT_EQ(WriteCommand(*writer, 20, &taken), TransferStatus::Failed);
    EXPECT_EQ(taken, 0u);
    uint8_t report[kReportSize];
    uint32_t transferred = 99;
    EXPECT_EQ(reader->Read(report, 1000, m_cancel, transferred), TransferStatus::Failed);

    const auto gone = Remote().WaitForTrackers(m_others, kWineSeesPlug);
    ASSERT_TRUE(gone.has_value()) << "Wine still shows the unplugged tracker";
    Fact("dropped_after_unplug_ms",
         std::to_string(
             std::chrono::duration_cast<milliseconds>(SteadyTime::now() - unplugged).count()));
    EXPECT_EQ(Remote().Open(m_path, HidAccess::Read), nullptr);
}

}  // namespace
}  // namespace quarnel::test
