// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// Whole-file writes that replace a file in one step: the file is the old one or the new one.
#include "os/whole_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "os/files.h"
#include "support/temp_folder.h"

namespace quarnel {
namespace {

// The test's own folder, and how many files it holds.
struct Folder : test::TempFolder {
    std::filesystem::path operator/(const std::string& name) const { return Path() / name; }
    size_t Count() const {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(Path()),
                                                 std::filesystem::directory_iterator()));
    }
};

std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(WritePrivateFile, CreatesTheFileWithEveryByte) {
    Folder dir;
    std::string error;
    const std::string bytes("[profile]\r\nformat = 1\n\0\xFF", 24);
    ASSERT_TRUE(os::WritePrivateFile(dir / "p.ini", bytes, error)) << error;
    EXPECT_EQ(Read(dir / "p.ini"), bytes);
    EXPECT_EQ(dir.Count(), 1u) << "no file of its own is left beside it";
}

TEST(WritePrivateFile, ReplacesAFileThatIsThere) {
    Folder dir;
    std::ofstream(dir / "p.ini", std::ios::binary) << "an older and much longer profile text";
    std::string error;
    ASSERT_TRUE(os::WritePrivateFile(dir / "p.ini", "new", error)) << error;
    EXPECT_EQ(Read(dir / "p.ini"), "new");
    EXPECT_EQ(dir.Count(), 1u);
}

TEST(WritePrivateFile, FailsWithTheReasonWhereNoFileCanBeMade) {
    Folder dir;
    std::string error;
    EXPECT_FALSE(os::WritePrivateFile(dir / "missing" / "p.ini", "x", error));
    EXPECT_NE(error.find("cannot create a file in"), std::string::npos) << error;
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    EXPECT_EQ(dir.Count(), 0u);
}

TEST(WritePrivateFile, LeavesTheOldFileWhenItCannotTakeItsPlace) {
    Folder dir;
    // A folder where the file should go: the new file is written, but cannot replace it.
    std::filesystem::create_directories(dir / "p.ini" / "inside");
    std::string error;
    EXPECT_FALSE(os::WritePrivateFile(dir / "p.ini", "x", error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "p.ini" / "inside"));
    EXPECT_EQ(dir.Count(), 1u) << "the new file was removed again";
}

}  // namespace
}  // namespace quarnel
