// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// Several provisioning stations, each quarnelctl a process of its own with its own
// simulated fleet (IMEIs of their own) and its own outbox, keeping one PostgreSQL record
// on a server the test starts: every row there once, whatever the server does meanwhile.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include "cli/cli_rig.h"
#include "sim/sim_fleet.h"
#include "support/postgres_server.h"
#include "support/spawn_program.h"
#include "support/text_lines.h"

namespace quarnel {
namespace {

using test::ReadFile;
using test::Scratch;

constexpr size_t kStations = 4;

struct Ended {
    int status = -1;
    std::string out;
    std::string err;
};

class StationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(test::PostgresServer::Available(error)) << error;
        ASSERT_TRUE(m_server.Start(error)) << error;
        ASSERT_TRUE(m_server.CreateDatabase("installs", error)) << error;
        m_record = m_server.Uri("installs");
        const Ended got = Wait(Start({"--demo", "get", "-o", m_dir.File("fleet.ini")}, "get"));
        ASSERT_EQ(got.status, 0) << got.err;
    }

    // Station `station`'s `batch`-th pile of trackers, plugged in one after another: IMEIs
    // no other station or batch has.
    std::string Pile(size_t station, size_t batch, size_t trackers) {
        sim::FleetSetup fleet;
        for (size_t i = 0; i < trackers; ++i) {
            const size_t serial = (batch * kStations + station) * trackers + i;
            fleet.trackers.push_back({sim::FleetPath(i),
                                      sim::DemoStateOf(serial),
                                      {sim::PlugSpan{1000 + 2000 * i, 4000 + 2000 * i}}});
            m_imeis.insert(sim::DemoImei(serial));
        }
        const std::string file =
            m_dir.File("station" + std::to_string(station) + "-" + std::to_string(batch) + ".json");
        std::string error;
        EXPECT_TRUE(sim::SaveSimFleet(file, fleet, error)) << error;
        return file;
    }

    std::string Outbox(size_t station) {
        return m_dir.File("station" + std::to_string(station) + "-outbox.db");
    }

    // quarnelctl as station `station` would run it, with that station's outbox.
    pid_t Start(std::vector<std::string> args, const std::string& name, int station = -1) {
        args.insert(args.begin(), QUARNELCTL_PATH);
        // Read by the process when it starts; the next start sets its own.
        if (station >= 0) {
            ::setenv("QUARNELCTL_OUTBOX", Outbox(static_cast<size_t>(station)).c_str(), 1);
        } else {
            ::unsetenv("QUARNELCTL_OUTBOX");
        }
        const pid_t pid =
            test::SpawnProgram(args, m_dir.File(name + ".out"), m_dir.File(name + ".err"));
        ::unsetenv("QUARNELCTL_OUTBOX");
        EXPECT_NE(pid, 0);
        m_names[pid] = name;
        return pid;
    }

    Ended Wait(pid_t pid) {
        Ended e;
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        e.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        e.out = ReadFile(m_dir.File(m_names[pid] + ".out"));
        e.err = ReadFile(m_dir.File(m_names[pid] + ".err"));
        return e;
    }

    // Every station at once, each with a pile of its own; how each ended.
    std::vector<Ended> ProvisionAtOnce(size_t batch, size_t trackers) {
        std::vector<pid_t> running;
        for (size_t s = 0; s < kStations; ++s) {
            const std::string pile = Pile(s, batch, trackers);
            running.push_back(Start(
                {"--state", pile, "set", "--each", "--record", m_record, "--station",
                 "station" + std::to_string(s), m_dir.File("fleet.ini")},
                "station" + std::to_string(s) + "-" + std::to_string(batch), static_cast<int>(s)));
        }
        std::vector<Ended> ended;
        for (pid_t pid : running) {
            ended.push_back(Wait(pid));
        }
        return ended;
    }

    // The record's rows: IMEI and station of each, as often as each is there.
    std::multimap<std::string, std::string> RecordRows() {
        std::vector<std::vector<std::string>> rows;
        std::string error;
        EXPECT_TRUE(
            m_server.Sql("SELECT imei, station FROM quarnel_record", error, &rows, "installs"))
            << error;
        std::multimap<std::string, std::string> out;
        for (const auto& row : rows) {
            out.emplace(row.at(0), row.at(1));
        }
        return out;
    }

    void ExpectEveryTrackerOnce() {
        const std::multimap<std::string, std::string> rows = RecordRows();
        std::set<std::string> imeis;
        for (const auto& [imei, station] : rows) {
            imeis.insert(imei);
        }
        EXPECT_EQ(rows.size(), m_imeis.size());
        EXPECT_EQ(imeis, m_imeis);
    }

    Scratch m_dir;
    test::PostgresServer m_server;
    std::string m_record;
    std::set<std::string> m_imeis;
    std::map<pid_t, std::string> m_names;
};

TEST_F(StationsTest, FourStationsAtOnceEachRowOnce) {
    for (const Ended& e : ProvisionAtOnce(0, 4)) {
        EXPECT_EQ(e.status, 0) << e.err;
        EXPECT_EQ(test::Lines(e.out).size(), 4u + 1 + 4) << e.out;  // lines, header, summary
        EXPECT_EQ(e.err.find("warning"), std::string::npos) << e.err;
    }
    ExpectEveryTrackerOnce();
    std::map<std::string, int> perStation;
    for (const auto& [imei, station] : RecordRows()) {
        ++perStation[station];
    }
    EXPECT_EQ(perStation, (std::map<std::string, int>{
                              {"station0", 4}, {"station1", 4}, {"station2", 4}, {"station3", 4}}));
    for (size_t s = 0; s < kStations; ++s) {
        const Ended status =
            Wait(Start({"record", "status", "--json"}, "status", static_cast<int>(s)));
        EXPECT_EQ(status.status, 0) << status.err;
        EXPECT_NE(status.out.find("\"waiting\": []"), std::string::npos) << status.out;
    }
}

// The server stopped and started again between piles: the stations go on and say so once,
// their rows wait in their outboxes, and go when the server is back, with the next pile
// or with record sync; none is lost, none doubled.
TEST_F(StationsTest, ServerStoppedAndStartedAgainLosesNothingAndDoublesNothing) {
    for (const Ended& e : ProvisionAtOnce(0, 2)) {
        ASSERT_EQ(e.status, 0) << e.err;
    }
    std::string error;
    ASSERT_TRUE(m_server.Stop(error)) << error;
    for (const Ended& e : ProvisionAtOnce(1, 2)) {
        EXPECT_EQ(e.status, 0) << e.err;
        EXPECT_EQ(test::Lines(e.out).size(), 2u + 1 + 2) << e.out;
        const std::vector<std::string> lines = test::Lines(e.err);
        EXPECT_EQ(std::count_if(
                      lines.begin(), lines.end(),
                      [](auto& l) { return l.find("warning: the record") != std::string::npos; }),
                  1)
            << e.err;
    }
    for (size_t s = 0; s < kStations; ++s) {
        const Ended status = Wait(Start({"record", "status"}, "away", static_cast<int>(s)));
        EXPECT_NE(status.out.find("2 rows wait to be sent"), std::string::npos) << status.out;
    }
    ASSERT_TRUE(m_server.Start(error)) << error;
    // Two stations provision again and send what waited first; two sync.
    std::vector<pid_t> running;
    for (size_t s = 0; s < kStations; ++s) {
        if (s < 2) {
            running.push_back(Start({"--state", Pile(s, 2, 2), "set", "--each", "--record",
                                     m_record, m_dir.File("fleet.ini")},
                                    "again" + std::to_string(s), static_cast<int>(s)));
        } else {
            running.push_back(
                Start({"record", "sync"}, "sync" + std::to_string(s), static_cast<int>(s)));
        }
    }
    for (pid_t pid : running) {
        const Ended e = Wait(pid);
        EXPECT_EQ(e.status, 0) << e.err;
    }
    const Ended synced = Wait(Start({"record", "sync"}, "synced", 3));
    EXPECT_EQ(synced.out, "Nothing waits in the outbox " + Outbox(3) + ".\n");
    ExpectEveryTrackerOnce();
}

// The worked example of docs/quarnelctl.md: the owner makes the record, the stations log in
// as a role that may only add rows and read them, with the password in PostgreSQL's password
// file, never on the command line.
TEST_F(StationsTest, AStationRoleThatMayOnlyAddAndReadWithItsPasswordInThePasswordFile) {
    std::string error;
    const Ended init = Wait(Start({"record", "init", "--record", m_record}, "init"));
    ASSERT_EQ(init.status, 0) << init.err;
    EXPECT_EQ(init.out, m_record + ": ready (schema version 1).\n");
    ASSERT_TRUE(m_server.Sql("CREATE ROLE station LOGIN PASSWORD 'chosen by the office'", error))
        << error;
    ASSERT_TRUE(
        m_server.Sql("GRANT SELECT, INSERT ON quarnel_record TO station; "
                     "GRANT SELECT ON quarnel_record_schema TO station",
                     error, nullptr, "installs"))
        << error;
    // The superuser on the socket and the loopback as before; the station by its password.
    std::ofstream(m_server.Folder() / "data" / "pg_hba.conf", std::ios::trunc)
        << "local all all trust\nhost all postgres 127.0.0.1/32 trust\n"
           "host all station 127.0.0.1/32 scram-sha-256\n";
    ASSERT_TRUE(m_server.Stop(error) && m_server.Start(error)) << error;
    const std::string passwords =
        m_dir.Write("pgpass", "127.0.0.1:" + std::to_string(m_server.Port()) +
                                  ":installs:station:chosen by the office\n");
    std::filesystem::permissions(
        passwords, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    const std::string asStation =
        "postgresql://station@127.0.0.1:" + std::to_string(m_server.Port()) + "/installs";
    ::setenv("PGPASSFILE", passwords.c_str(), 1);
    const pid_t pid = Start(
        {"--state", Pile(0, 0, 2), "set", "--each", "--record", asStation, m_dir.File("fleet.ini")},
        "station", 0);
    ::unsetenv("PGPASSFILE");
    const Ended station = Wait(pid);
    EXPECT_EQ(station.status, 0) << station.err;
    EXPECT_EQ(station.err.find("warning"), std::string::npos) << station.err;
    ExpectEveryTrackerOnce();
    std::vector<std::vector<std::string>> rows;
    ASSERT_TRUE(m_server.Sql("SELECT has_table_privilege('station', 'quarnel_record', 'DELETE')",
                             error, &rows, "installs"))
        << error;
    EXPECT_EQ(rows.at(0).at(0), "f");
}

// What a single PC does: an SQLite file beside it, then the question.
TEST_F(StationsTest, FourDemonstrationTrackersInAnSqliteFileAndTheirList) {
    const std::string record = m_dir.File("installs.db");
    const Ended set = Wait(
        Start({"--demo", "4", "set", "--all", "--record", record, m_dir.File("fleet.ini")}, "set"));
    ASSERT_EQ(set.status, 0) << set.err;
    const Ended list = Wait(Start({"record", "list", "--record", record}, "list"));
    ASSERT_EQ(list.status, 0) << list.err;
    const std::vector<std::string> lines = test::Lines(list.out);
    ASSERT_EQ(lines.size(), 5u) << list.out;
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i + 1].rfind(sim::DemoImei(i) + "  ", 0), 0u) << lines[i + 1];
        EXPECT_NE(lines[i + 1].find("  set  "), std::string::npos) << lines[i + 1];
    }
}

}  // namespace
}  // namespace quarnel
