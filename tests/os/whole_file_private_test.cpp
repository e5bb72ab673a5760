// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// A file written for secrets is its owner's alone, from the moment it exists, whatever the
// process's umask and whatever mode the file it replaces had. (Linux: Windows keeps files
// in the user's own folders private to the user already.)
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "os/whole_file.h"
#include "support/temp_folder.h"

namespace quarnel {
namespace {

unsigned ModeOf(const std::filesystem::path& path) {
    struct stat s {};
    EXPECT_EQ(::stat(path.c_str(), &s), 0);
    return static_cast<unsigned>(s.st_mode & 07777);
}

struct Umask {
    explicit Umask(mode_t mask) : m_old(::umask(mask)) {}
    ~Umask() { ::umask(m_old); }
    mode_t m_old;
};

TEST(WritePrivateFile, IsReadableByItsOwnerAlone) {
    const test::TempFolder folder;
    const std::filesystem::path& dir = folder.Path();
    const Umask open(0);
    std::string error;

    ASSERT_TRUE(os::WritePrivateFile(dir / "new.ini", "secret", error)) << error;
    EXPECT_EQ(ModeOf(dir / "new.ini"), 0600u);

    std::ofstream(dir / "old.ini") << "old";
    std::filesystem::permissions(dir / "old.ini", std::filesystem::perms(0644));
    ASSERT_TRUE(os::WritePrivateFile(dir / "old.ini", "secret", error)) << error;
    EXPECT_EQ(ModeOf(dir / "old.ini"), 0600u);
}

}  // namespace
}  // namespace quarnel
