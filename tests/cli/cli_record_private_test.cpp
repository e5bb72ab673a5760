// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The record's files say which tracker was installed where: owner-only, whatever the umask.
// (Linux's modes; Windows gives a file its folder's permissions.)
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cli/cli_rig.h"
#include "cli/fleet_rig.h"

namespace quarnel {
namespace {

unsigned Mode(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

TEST(QuarnelctlRecordFiles, AreForTheirOwnerAlone) {
    test::Scratch dir;
    const mode_t before = ::umask(0);  // the widest umask: nothing taken away
    test::FleetRig rig(test::Fleet({sim::DemoStateOf(0)}));
    const std::string sqlite = dir.File("installs.db");
    const std::string csv = dir.File("installs.csv");
    const std::string exported = dir.File("export.csv");
    const int erased = rig.Run({"erase", "--record", sqlite}).status;
    const int erasedCsv = rig.Run({"erase", "--record", csv}).status;
    const int exportedStatus = rig.Run({"record", "export", exported, "--record", sqlite}).status;
    ::umask(before);
    ASSERT_EQ(erased, 0);
    ASSERT_EQ(erasedCsv, 0);
    ASSERT_EQ(exportedStatus, 0);
    EXPECT_EQ(Mode(sqlite), 0600u);
    EXPECT_EQ(Mode(csv), 0600u);
    EXPECT_EQ(Mode(exported), 0600u);
}

}  // namespace
}  // namespace quarnel
