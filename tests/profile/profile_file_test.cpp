// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// Profile files as the window opens and saves them.
#include "profile/profile_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "profile/profile_samples.h"
#include "profile/profile_write.h"
#include "support/temp_folder.h"

namespace quarnel {
namespace {

// Tests SaveProfileFile and LoadProfileFile in a temporary folder. A saved file must hold exactly
// FormatProfile's bytes and load back equal; a missing file must give an error that names it; an
// oversized file must be cut short and flagged; ProblemLine must prefix the file and line. Read
// returns a whole file as raw bytes, opened in binary so line ends are compared unchanged.
std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ProfileFile, SavedIsWhatGetWritesAndLoadsBackTheSame) {
    test::TempFolder dir;
    const Profile profile = test::SampleProfile();
    std::string error;
    ASSERT_TRUE(SaveProfileFile(dir.Path() / "p.ini", profile, error)) << error;
    EXPECT_EQ(Read(dir.Path() / "p.ini"), FormatProfile(profile));

    std::string bytes;
    // The optional last argument receives the raw bytes that were read, which are checked here
    // against what was written.
    const auto loaded = LoadProfileFile(dir.Path() / "p.ini", ChecksumRule::Enforce, error, &bytes);
    ASSERT_TRUE(loaded.has_value()) << error;
    EXPECT_TRUE(loaded->Usable());
    EXPECT_EQ(loaded->profile, profile);
    EXPECT_EQ(bytes, FormatProfile(profile));
}

TEST(ProfileFile, LoadSaysWhyAFileCannotBeRead) {
    test::TempFolder dir;
    std::string error;
    EXPECT_FALSE(LoadProfileFile(dir.Path() / "none.ini", ChecksumRule::Enforce, error));
    EXPECT_NE(error.find("none.ini"), std::string::npos) << error;
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

TEST(ProfileFile, LoadReadsNoMoreThanAProfileCanBe) {
    test::TempFolder dir;
    // kMaxProfileBytes + 10 bytes of '#', more than a profile may hold.
    std::ofstream(dir.Path() / "big.ini", std::ios::binary)
        << std::string(kMaxProfileBytes + 10, '#');
    std::string error;
    std::string bytes;
    const auto loaded =
        LoadProfileFile(dir.Path() / "big.ini", ChecksumRule::Ignore, error, &bytes);
    // With ChecksumRule::Ignore an oversized file still loads: its size shows up as a problem, not
    // as a failed load.
    ASSERT_TRUE(loaded.has_value());
    // Only one byte past the limit is read, so the size problem is found without reading the other
    // 9 bytes.
    EXPECT_EQ(bytes.size(), kMaxProfileBytes + 1);
    ASSERT_FALSE(loaded->problems.empty());
    EXPECT_NE(loaded->problems.front().text.find("larger than 1 MiB"), std::string::npos);
}

TEST(ProfileFile, ProblemLinesNameTheFileAndTheLine) {
    EXPECT_EQ(ProblemLine("p.ini", {12, "unknown key [gprs] proxy"}),
              "p.ini:12: unknown key [gprs] proxy");
    EXPECT_EQ(ProblemLine("p.ini", {0, "missing section [phones]"}),
              "p.ini: missing section [phones]");
}

}  // namespace
}  // namespace quarnel
