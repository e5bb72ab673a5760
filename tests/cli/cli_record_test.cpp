// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// quarnelctl's record: a row for each tracker each command changes or reads, whichever way
// it runs (one tracker, --all, the station), and the record's questions, on simulated
// fleets. The stores themselves are tested in tests/record.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <nlohmann/json.hpp>

#include "cli/cli_rig.h"
#include "cli/exit_status.h"
#include "cli/fleet_rig.h"
#include "firmware/image_check.h"
#include "firmware/md5.h"
#include "os/user_places.h"
#include "profile/profile_check.h"
#include "record/pg_link.h"
#include "record/record_open.h"
#include "record/record_target.h"
#include "support/row_name.h"
#include "support/text_lines.h"

namespace quarnel {
namespace {

using cli::ExitStatus;
using test::Fleet;
using test::FleetRig;
using test::PrintTo;
using test::ReadFile;
using test::Scratch;

int Code(ExitStatus s) {
    return static_cast<int>(s);
}

sim::SimState Silent(size_t index) {
    sim::SimState s = sim::DemoStateOf(index);
    sim::FaultRule rule;
    rule.kind = sim::FaultKind::NoReply;
    rule.op = -1;
    rule.from = 10;
    s.faults.rules.push_back(rule);
    return s;
}

std::vector<record::RecordRow> RecordRows(const std::string& file) {
    record::RecordTarget target;
    std::string error;
    EXPECT_TRUE(record::ParseTarget(file, target, error)) << error;
    auto store = record::OpenStore(target, record::OpenFor::Reading, error);
    std::vector<record::RecordRow> rows;
    EXPECT_TRUE(store) << error;
    if (store) {
        EXPECT_TRUE(store->Each(
            [&rows](const record::RecordRow& row) {
                rows.push_back(row);
                return true;
            },
            error))
            << error;
    }
    std::sort(rows.begin(), rows.end(),
              [](auto& a, auto& b) { return a.devicePath < b.devicePath; });
    return rows;
}

struct Files {
    Scratch dir;
    std::string profile;
    std::string checksum;
    std::string image;
    std::string imageMd5;
    std::string digestFile;

    Files() {
        FleetRig reader(Fleet({sim::DemoStateOf(0)}));
        profile = dir.File("fleet.ini");
        EXPECT_EQ(reader.Run({"get", "-o", profile}).status, 0);
        checksum = CheckProfile(ReadFile(profile), ChecksumRule::Enforce).checksum;
        const std::string bytes(3000, '\x5A');
        imageMd5 =
            DigestText(Md5::Of(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        image = dir.Write("fw.bin", bytes);
        digestFile = dir.Write("fw.md5", imageMd5 + "  fw.bin\n");
    }
};

// One case: a command run one way, and the rows it must leave.
struct Way {
    const char* name;
    std::vector<std::string> args;  // @profile, @image, @digest stand for the files
    size_t trackers;
    bool inTurn;  // plugged in one after another, for the station
    const char* command;
    const char* subject;  // @profile, @image or empty
    const char* digest;   // @checksum, @md5 or empty
};

class QuarnelctlRecordWay : public ::testing::TestWithParam<Way> {};

// Each tracker ends with a row that names it, the command, the station and what was
// written; and the row is there for one tracker, for --all and for the station alike.
TEST_P(QuarnelctlRecordWay, KeepsARowForEachTracker) {
    const Way& way = GetParam();
    Files files;
    const std::string record = files.dir.File("installs.db");
    const auto put = [&](const std::string& text) {
        return text == "@profile"    ? files.profile
               : text == "@image"    ? files.image
               : text == "@digest"   ? files.digestFile
               : text == "@checksum" ? files.checksum
               : text == "@md5"      ? "md5:" + files.imageMd5
               : text == "@log"      ? files.dir.File("{imei}.csv")
                                     : text;
    };
    std::vector<std::string> args;
    for (const std::string& a : way.args) {
        args.push_back(put(a));
    }
    args.insert(args.end(), {"--record", record, "--station", "depot-north"});
    FleetRig rig(sim::DemoFleet(way.trackers, way.inTurn));
    const FleetRig::Result r = rig.Run(args);
    ASSERT_EQ(r.status, 0) << r.err;

    const std::vector<record::RecordRow> rows = RecordRows(record);
    ASSERT_EQ(rows.size(), way.trackers);
    std::set<std::string> ids;
    for (size_t i = 0; i < rows.size(); ++i) {
        const record::RecordRow& row = rows[i];
        ids.insert(row.rowId);
        EXPECT_EQ(row.imei, sim::DemoImei(i));
        EXPECT_EQ(row.devicePath, sim::FleetPath(i));
        EXPECT_EQ(row.station, "depot-north");
        EXPECT_EQ(row.command, way.command);
        EXPECT_EQ(row.profile, put(way.subject));
        EXPECT_EQ(row.checksum, put(way.digest));
        EXPECT_EQ(row.exitStatus, 0);
        EXPECT_EQ(row.result, "OK");
        EXPECT_EQ(row.firmwareBefore, "TRV-G12 V1.40207");
        // A new firmware runs once the tracker is restarted: unknown until then.
        EXPECT_EQ(row.firmwareAfter,
                  std::string(way.command) == "update" ? "" : "TRV-G12 V1.40207");
        EXPECT_GT(row.durationMs, 0);
    }
    EXPECT_EQ(ids.size(), rows.size());
}

const Way kWays[] = {
    {"SetOne", {"set", "@profile"}, 1, false, "set", "@profile", "@checksum"},
    {"SetAll", {"set", "--all", "@profile"}, 3, false, "set", "@profile", "@checksum"},
    {"SetEach", {"set", "--each", "@profile"}, 3, true, "set", "@profile", "@checksum"},
    {"DefaultOne", {"default"}, 1, false, "default", "", ""},
    {"DefaultAll", {"default", "--all"}, 2, false, "default", "", ""},
    {"EraseOne", {"erase"}, 1, false, "erase", "", ""},
    {"EraseAll", {"erase", "--all"}, 2, false, "erase", "", ""},
    {"UpdateOne", {"update", "@image", "@digest"}, 1, false, "update", "@image", "@md5"},
    {"LogAll", {"log", "--all", "@log"}, 2, false, "log", "", ""},
};
INSTANTIATE_TEST_SUITE_P(Ways, QuarnelctlRecordWay, ::testing::ValuesIn(kWays), test::RowName());

// The office's questions after a day at two stations: which tracker failed and was never
// written again, what a tracker went through, who holds another profile.
TEST(QuarnelctlRecord, AnswersTheOfficesQuestions) {
    Files files;
    const std::string record = files.dir.File("installs.csv");
    FleetRig north(Fleet({sim::DemoStateOf(0), Silent(1)}));
    EXPECT_EQ(
        north.Run({"set", "--all", "--record", record, "--station", "north", files.profile}).status,
        Code(ExitStatus::SomeFailed));
    FleetRig south(Fleet({sim::DemoStateOf(2)}));
    EXPECT_EQ(south.Run({"default", "--record", record, "--station", "south"}).status, 0);

    FleetRig office(Fleet({}));
    const FleetRig::Result failed = office.Run({"record", "list", "--failed", "--record", record});
    EXPECT_EQ(failed.status, Code(ExitStatus::SomeFailed));
    const std::vector<std::string> lines = test::Lines(failed.out);
    ASSERT_EQ(lines.size(), 2u) << failed.out;
    EXPECT_EQ(lines[0].rfind("IMEI ", 0), 0u);
    // The silent tracker never gave its IMEI: its row stands for it.
    EXPECT_NE(lines[1].find("north"), std::string::npos);
    EXPECT_NE(lines[1].find("failed (6): the tracker stopped answering"), std::string::npos);
    EXPECT_EQ(test::Lines(failed.err).back(), "quarnelctl: 1 tracker's latest command failed");

    const FleetRig::Result shown =
        office.Run({"record", "show", sim::DemoImei(0), "--json", "--record", record});
    ASSERT_EQ(shown.status, 0) << shown.err;
    const nlohmann::json history = nlohmann::json::parse(shown.out);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]["imei"], sim::DemoImei(0));
    EXPECT_EQ(history[0]["station"], "north");
    EXPECT_EQ(history[0]["checksum"], files.checksum);
    EXPECT_EQ(history[0]["exit_status"], 0);

    const FleetRig::Result drift =
        office.Run({"record", "drift", files.profile, "--record", record});
    EXPECT_EQ(drift.status, Code(ExitStatus::ValuesDiffer));
    ASSERT_EQ(test::Lines(drift.out).size(), 2u) << drift.out;
    EXPECT_EQ(test::Lines(drift.out)[1].rfind(sim::DemoImei(2), 0), 0u);  // back on factory

    const FleetRig::Result unknown =
        office.Run({"record", "show", "356938035643999", "--record", record});
    EXPECT_EQ(unknown.status, Code(ExitStatus::NoTracker));
    EXPECT_EQ(unknown.out, "The record has no row for IMEI 356938035643999.\n");
}

TEST(QuarnelctlRecord, ExportsTheWholeRecordAsCsv) {
    Files files;
    const std::string record = files.dir.File("installs.db");
    FleetRig rig(sim::DemoFleet(2, false));
    ASSERT_EQ(rig.Run({"set", "--all", "--record", record, files.profile}).status, 0);
    const std::string exported = files.dir.File("export.csv");
    const FleetRig::Result r = rig.Run({"record", "export", exported, "--record", record});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2 rows written to " + exported + ".\n");
    const std::vector<std::string> lines = test::Lines(ReadFile(exported));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "row_id,time_utc,station,device_path,imei,firmware_before,firmware_after,command,"
              "profile,checksum,exit_status,result,duration_ms\r");
    EXPECT_NE(lines[1].find(",sim/tracker"), std::string::npos) << lines[1];
}

// A station's name (or a path) may hold anything: the terminal shows it, it does not obey.
TEST(QuarnelctlRecord, ShowsHostileNamesWithoutLettingThemSteerTheTerminal) {
    Files files;
    const std::string record = files.dir.File("installs.db");
    FleetRig rig(Fleet({sim::DemoStateOf(0)}));
    ASSERT_EQ(rig.Run({"erase", "--record", record, "--station", "\x1b[2J\nFAKE LINE\\"}).status,
              0);
    const FleetRig::Result r = rig.Run({"record", "list", "--record", record});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    ASSERT_EQ(test::Lines(r.out).size(), 2u) << r.out;
    EXPECT_NE(r.out.find("\\x1b[2J\\x0aFAKE LINE\\\\"), std::string::npos) << r.out;
}

struct Refused {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* says;
};

class QuarnelctlRecordRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(QuarnelctlRecordRefuses, BeforeAnyTracker) {
    const Refused& c = GetParam();
    Files files;
    std::vector<std::string> args;
    for (const std::string& a : c.args) {
        args.push_back(a == "@profile" ? files.profile : a == "@dir" ? files.dir.File("") : a);
    }
    FleetRig rig(Fleet({sim::DemoStateOf(0)}));
    const FleetRig::Result r = rig.Run(args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("s3cret"), std::string::npos) << r.err;
    EXPECT_EQ(rig.fleet.Tracker(0).Transcript().size(), 0u);
}

const Refused kRefusals[] = {
    {"PasswordInTheTarget",
     {"set", "--record", "postgresql://station:s3cret@db.example/installs", "@profile"},
     Code(ExitStatus::Usage),
     record::HasPostgresClient() ? "PostgreSQL's password file" : "no PostgreSQL client"},
    {"DryRun",
     {"set", "--dry-run", "--record", "r.db", "@profile"},
     Code(ExitStatus::Usage),
     "--dry-run sends nothing, so there is nothing to --record"},
    {"StationWithoutRecord",
     {"erase", "--station", "north"},
     Code(ExitStatus::Usage),
     "--station names this station in the record: it goes with --record"},
    {"RecordThatCannotBeMade", {"erase", "--record", "@dir"}, Code(ExitStatus::FileError), ""},
    {"RecordWithARead",
     {"info", "--record", "r.db"},
     Code(ExitStatus::Usage),
     "option --record does not go with info"},
    {"AskWithoutRecord", {"record", "list"}, Code(ExitStatus::Usage), "needs --record TARGET"},
    {"NoSuchQuestion",
     {"record", "guess", "--record", "r.db"},
     Code(ExitStatus::Usage),
     "no such record command: guess"},
    {"FailedWithShow",
     {"record", "show", "1", "--failed", "--record", "r.db"},
     Code(ExitStatus::Usage),
     "option --failed does not go with record show"},
};
INSTANTIATE_TEST_SUITE_P(Refusals, QuarnelctlRecordRefuses, ::testing::ValuesIn(kRefusals),
                         test::RowName());

TEST(QuarnelctlRecord, ListRefusesATimeItCannotRead) {
    Files files;
    const std::string record = files.dir.File("installs.db");
    FleetRig rig(Fleet({sim::DemoStateOf(0)}));
    ASSERT_EQ(rig.Run({"erase", "--record", record}).status, 0);
    const FleetRig::Result r =
        rig.Run({"record", "list", "--since", "last week", "--record", record});
    EXPECT_EQ(r.status, Code(ExitStatus::Usage));
    EXPECT_NE(r.err.find("--since takes a UTC date or time"), std::string::npos) << r.err;
}

// The report of set --report goes on as it was, beside a record.
TEST(QuarnelctlRecord, KeepsTheReportBesideTheRecord) {
    Files files;
    const std::string report = files.dir.File("installed.csv");
    const std::string record = files.dir.File("installs.db");
    FleetRig rig(sim::DemoFleet(2, false));
    ASSERT_EQ(
        rig.Run({"set", "--all", "--report", report, "--record", record, files.profile}).status, 0);
    const std::vector<std::string> lines = test::Lines(ReadFile(report));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "time_utc,imei,firmware_version,profile,profile_checksum,result\r");
    EXPECT_EQ(RecordRows(record).size(), 2u);
}

}  // namespace
}  // namespace quarnel
