// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// A station's rows on their way to a PostgreSQL record, through the station's outbox: a
// server that goes away and comes back, a station killed at the worst moments, a newer
// schema. Against a server of the test's own.
#include "record/station_record.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "record/record_open.h"
#include "record/record_targets.h"
#include "support/spawn_program.h"

namespace quarnel::record {
namespace {

constexpr uint32_t kLimitMs = 60000;  // only turns a hang into a failure
constexpr int64_t kJune1 = 1717243200000;

class StationRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_target = m_targets.Make(StoreKind::Postgres);
        std::string why;
        m_server = test::SharedServer(why);
        ASSERT_NE(m_server, nullptr) << why;
        m_outbox = m_targets.Folder() / "state" / "quarnel" / "outbox.db";
    }

    void TearDown() override {
        // A test that stopped the server leaves it running for the next.
        std::string error;
        if (m_stopped) {
            EXPECT_TRUE(m_server->Start(error)) << error;
        }
    }

    StationOptions Options() {
        StationOptions options;
        options.outbox = m_outbox;
        options.retryMs = 50;
        return options;
    }

    std::unique_ptr<StationRecord> OpenStation(StationOptions options) {
        std::string error;
        auto station = StationRecord::Open(m_target, std::move(options), error);
        EXPECT_TRUE(station) << error;
        return station;
    }

    void Keep(StationRecord& station, const std::string& id) {
        std::string error;
        ASSERT_TRUE(station.Keep(test::SampleRow(id, kJune1, "356938035643809"), error)) << error;
    }

    // The row ids in the record, each as often as it is there.
    std::vector<std::string> ServerRows() {
        std::string error;
        std::vector<std::vector<std::string>> rows;
        const std::string db = m_target.location.substr(m_target.location.rfind('/') + 1);
        EXPECT_TRUE(
            m_server->Sql("SELECT row_id FROM quarnel_record ORDER BY row_id", error, &rows, db))
            << error;
        std::vector<std::string> ids;
        for (const auto& row : rows) {
            ids.push_back(row.at(0));
        }
        return ids;
    }

    void StopServer() {
        std::string error;
        ASSERT_TRUE(m_server->Stop(error)) << error;
        m_stopped = true;
    }

    void StartServer() {
        std::string error;
        ASSERT_TRUE(m_server->Start(error)) << error;
        m_stopped = false;
    }

    // Runs the probe station until it is killed; whether SIGKILL ended it.
    bool ProbeKilled(const std::string& mode, const std::string& rowId) {
        const std::string out = (m_targets.Folder() / "probe.out").string();
        const std::string err = (m_targets.Folder() / "probe.err").string();
        const pid_t pid = test::SpawnProgram(
            {STATION_PROBE_PATH, mode, m_target.location, m_outbox.string(), rowId}, out, err);
        EXPECT_NE(pid, 0);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        std::ifstream said(err);
        std::stringstream text;
        text << said.rdbuf();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << text.str();
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    test::RecordTargets m_targets;
    RecordTarget m_target;
    test::PostgresServer* m_server = nullptr;
    std::filesystem::path m_outbox;
    bool m_stopped = false;
};

// The server stopped and started again while the station provisions: provisioning goes
// on, one warning says the rows wait, and they go once the server is back, each once.
TEST_F(StationRecordTest, LosesNothingWhileTheServerIsAwayAndDoublesNothing) {
    auto station = OpenStation(Options());
    ASSERT_TRUE(station);
    EXPECT_EQ(station->TakeWarning(), "");
    for (const char* id : {"r1", "r2", "r3"}) {
        Keep(*station, id);
    }
    ASSERT_TRUE(station->WaitUntil([](auto& f) { return f.sent == 3; }, kLimitMs));

    StopServer();
    for (const char* id : {"r4", "r5", "r6"}) {
        Keep(*station, id);
    }
    ASSERT_TRUE(station->WaitUntil([](auto& f) { return f.failedSends >= 2; }, kLimitMs));
    const std::string warning = station->TakeWarning();
    EXPECT_NE(warning.find("cannot be reached or refuses rows"), std::string::npos) << warning;
    EXPECT_NE(warning.find(m_outbox.string()), std::string::npos) << warning;
    EXPECT_NE(warning.find("quarnelctl record sync"), std::string::npos) << warning;
    EXPECT_EQ(station->TakeWarning(), "");  // one warning, however many tries fail
    EXPECT_EQ(station->Figures().waiting, 3);

    StartServer();
    Keep(*station, "r7");
    ASSERT_TRUE(station->WaitUntil([](auto& f) { return f.sent == 7; }, kLimitMs));
    station->Close();
    const StationFigures figures = station->Figures();
    EXPECT_EQ(figures.kept, 7);
    EXPECT_EQ(figures.waiting, 0);
    EXPECT_EQ(station->TakeWarning(), "");
    EXPECT_EQ(ServerRows(), (std::vector<std::string>{"r1", "r2", "r3", "r4", "r5", "r6", "r7"}));
}

// Rows a run could not send wait for the next run, which sends them before its own.
TEST_F(StationRecordTest, SendsTheRowsOfAnEarlierRunFirst) {
    StopServer();
    {
        auto station = OpenStation(Options());
        ASSERT_TRUE(station);
        EXPECT_NE(station->TakeWarning(), "");  // said when the record was opened
        Keep(*station, "early1");
        Keep(*station, "early2");
        station->Close();
        EXPECT_EQ(station->Figures().waiting, 2);
    }
    StartServer();
    auto station = OpenStation(Options());
    ASSERT_TRUE(station);
    ASSERT_TRUE(station->WaitUntil([](auto& f) { return f.sent == 2; }, kLimitMs));
    EXPECT_EQ(station->TakeWarning(), "");
    EXPECT_EQ(ServerRows(), (std::vector<std::string>{"early1", "early2"}));
}

TEST_F(StationRecordTest, KeepsARowWhenKilledBetweenTheOutboxAndTheSend) {
    ASSERT_TRUE(ProbeKilled("after-outbox", "killed-before-send"));
    EXPECT_TRUE(ServerRows().empty());
    StationOptions options = Options();
    options.background = false;  // as quarnelctl record sync does
    auto station = OpenStation(options);
    ASSERT_TRUE(station);
    EXPECT_EQ(station->Figures().waiting, 1);
    std::string error;
    ASSERT_TRUE(station->Send(error)) << error;
    EXPECT_EQ(station->Figures().waiting, 0);
    EXPECT_EQ(ServerRows(), std::vector<std::string>{"killed-before-send"});
}

TEST_F(StationRecordTest, SendsARowOnceWhenKilledBetweenTheSendAndTheOutboxsRelease) {
    ASSERT_TRUE(ProbeKilled("after-send", "killed-after-send"));
    EXPECT_EQ(ServerRows(), std::vector<std::string>{"killed-after-send"});
    StationOptions options = Options();
    options.background = false;
    auto station = OpenStation(options);
    ASSERT_TRUE(station);
    EXPECT_EQ(station->Figures().waiting, 1);  // the outbox did not learn it was taken
    std::string error;
    ASSERT_TRUE(station->Send(error)) << error;
    EXPECT_EQ(station->Figures().waiting, 0);
    EXPECT_EQ(ServerRows(), std::vector<std::string>{"killed-after-send"});
}

TEST_F(StationRecordTest, StopsBeforeTheFirstTrackerWhenTheRecordIsOfANewerSchema) {
    {
        auto station = OpenStation(Options());
        ASSERT_TRUE(station);
    }
    std::string error;
    const std::string db = m_target.location.substr(m_target.location.rfind('/') + 1);
    ASSERT_TRUE(m_server->Sql("UPDATE quarnel_record_schema SET version = 2", error, nullptr, db))
        << error;
    EXPECT_FALSE(StationRecord::Open(m_target, Options(), error));
    EXPECT_NE(error.find("newer than this quarnelctl knows"), std::string::npos) << error;
}

TEST_F(StationRecordTest, KeepsItsOutboxForItsOwnerAlone) {
    auto station = OpenStation(Options());
    ASSERT_TRUE(station);
    Keep(*station, "private");
    struct stat file {};
    struct stat folder {};
    ASSERT_EQ(::stat(m_outbox.c_str(), &file), 0);
    ASSERT_EQ(::stat(m_outbox.parent_path().c_str(), &folder), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    // SQLite's log beside it, which holds the rows too.
    struct stat log {};
    ASSERT_EQ(::stat((m_outbox.string() + "-wal").c_str(), &log), 0);
    EXPECT_EQ(log.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace quarnel::record
