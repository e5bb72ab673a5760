// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The read-ahead on a model of a HID class driver whose reads are requests, taken in two
// steps as Wine's takes them: a look into the handle's queue of reports, then, when it was
// empty, the request put on the waiting list. A report that comes in between waits in the
// queue for the next report.
#include "device/read_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "support/row_name.h"

namespace quarnel {
namespace {

using test::PrintTo;

using Report = std::vector<uint8_t>;

struct RequestDriver {
    std::deque<Report> queue;                 // reports no request has taken
    bool waiting = false;                     // a request is on the waiting list
    std::optional<Report> completed;          // the outstanding request's report
    std::optional<Report> answerAsNextStart;  // comes in as the next request is being taken
    bool gone = false;                        // the device was unplugged
    int starts = 0;

    // A report coming in from the device.
    void Arrive(Report report) {
        if (waiting) {
            waiting = false;
            completed = std::move(report);
        } else {
            queue.push_back(std::move(report));
        }
    }

    // The tracker answers a command: the answer comes in as the next request is being
    // taken (the moment that loses it), or at once when a request is already waiting.
    void Answer(Report report) {
        if (waiting) {
            Arrive(std::move(report));
        } else {
            answerAsNextStart = std::move(report);
        }
    }

    // hid_read_timeout on Windows: starts a request when none is outstanding and hands
    // over its report if it has one; the model never waits, so a time-out ends at once.
    int Read(uint8_t* data, size_t size, int /*timeoutMs*/) {
        if (gone) {
            return -1;
        }
        if (!waiting && !completed) {
            ++starts;
            if (!queue.empty()) {
                completed = std::move(queue.front());
                queue.pop_front();
            } else {
                if (answerAsNextStart) {
                    Arrive(*std::exchange(answerAsNextStart, std::nullopt));
                }
                waiting = true;
            }
        }
        if (!completed) {
            return 0;
        }
        const Report report = *std::exchange(completed, std::nullopt);
        const size_t n = std::min(size, report.size());
        std::copy_n(report.begin(), n, data);
        return static_cast<int>(n);
    }
};

Report ReportOf(uint8_t tag) {
    return Report(kReportSize - 1, tag);
}

// What a reader gets back: a report's first byte, 0 for none in time, -1 for a failure.
int Take(const std::function<int(uint8_t*, size_t, int)>& read) {
    std::array<uint8_t, kReportSize - 1> data{};
    const int n = read(data.data(), data.size(), 2000);
    return n > 0 ? data[0] : n;
}

TEST(ReadAheadOnWinesDriver, WithoutItAnAnswerComingAsTheReadStartsWaitsInTheQueue) {
    RequestDriver driver;
    driver.Answer(ReportOf(1));
    EXPECT_EQ(Take([&](uint8_t* d, size_t s, int t) { return driver.Read(d, s, t); }), 0);
    EXPECT_EQ(driver.queue.size(), 1u) << "the model no longer loses the wake-up it stands for";
}

TEST(ReadAheadOnWinesDriver, EveryAnswerArrivesThoughEachComesAtTheWorstMoment) {
    RequestDriver driver;
    ReadAhead ahead([&](uint8_t* d, size_t s, int t) { return driver.Read(d, s, t); });
    ahead.Start();
    for (uint8_t tag = 1; tag <= 100; ++tag) {
        driver.Answer(ReportOf(tag));
        ASSERT_EQ(Take([&](uint8_t* d, size_t s, int t) { return ahead.Read(d, s, t); }), tag);
        EXPECT_TRUE(driver.waiting) << "no request waits for the answer to command " << tag + 1;
    }
    EXPECT_TRUE(driver.queue.empty());
}

struct KeptCase {
    const char* name;
    std::vector<uint8_t> queuedAtStart;  // reports waiting before the request starts
    bool goneAtStart;
    std::vector<int> reads;  // what each Read gives, in turn
};

class ReadAheadKeeps : public ::testing::TestWithParam<KeptCase> {};

TEST_P(ReadAheadKeeps, WhatTheStartFoundForTheNextRead) {
    const KeptCase& c = GetParam();
    RequestDriver driver;
    for (uint8_t tag : c.queuedAtStart) {
        driver.Arrive(ReportOf(tag));
    }
    driver.gone = c.goneAtStart;
    ReadAhead ahead([&](uint8_t* d, size_t s, int t) { return driver.Read(d, s, t); });
    ahead.Start();
    // A second start finds something kept and asks the driver nothing.
    const int starts = driver.starts;
    ahead.Start();
    if (!c.queuedAtStart.empty()) {
        EXPECT_EQ(driver.starts, starts);
    }
    for (size_t i = 0; i < c.reads.size(); ++i) {
        EXPECT_EQ(Take([&](uint8_t* d, size_t s, int t) { return ahead.Read(d, s, t); }),
                  c.reads[i])
            << "read " << i;
    }
}

const KeptCase kKeptCases[] = {
    {"OneReportHandedOverAtOnce", {7}, false, {7, 0}},
    {"ReportsInTheOrderTheyCame", {7, 8, 9}, false, {7, 8, 9, 0}},
    {"TheDeviceGone", {}, true, {-1, -1}},
    {"NothingYet", {}, false, {0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadAheadKeeps, ::testing::ValuesIn(kKeptCases), test::RowName());

TEST(ReadAhead, AKeptReportLongerThanTheReadersRoomIsCutAsADirectReadCutsIt) {
    RequestDriver driver;
    driver.Arrive(Report{1, 2, 3, 4});
    ReadAhead ahead([&](uint8_t* d, size_t s, int t) { return driver.Read(d, s, t); });
    ahead.Start();
    std::array<uint8_t, 2> room{};
    EXPECT_EQ(ahead.Read(room.data(), room.size(), 0), 2);
    EXPECT_EQ(room, (std::array<uint8_t, 2>{1, 2}));
}

}  // namespace
}  // namespace quarnel
