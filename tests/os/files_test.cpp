// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "os/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace quarnel {
namespace {

// A folder of its own under the system's temporary folder, removed with the object.
class Scratch {
public:
    // Names the folder after a random number so runs side by side or left over are unlikely to
    // share one; create_directories throws if it cannot make the folder.
    Scratch() {
        std::random_device seed;
        m_path = std::filesystem::temp_directory_path() / ("quarnel-os-" + std::to_string(seed()));
        std::filesystem::create_directories(m_path);
    }
    // The error_code overload reports a failed removal into ignored instead of throwing, so
    // destroying a Scratch does not throw because cleanup failed.
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Reads every byte in binary mode, so line ends come back untranslated; a file that cannot be
// opened reads as an empty string.
std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes through the os layer under test rather than the standard streams; each ASSERT here
// returns from this helper only, so the calling test goes on after a failed write.
void Write(const std::filesystem::path& path, const std::string& bytes) {
    const int fd = os::Open(path, os::Access::WriteEmpty);
    ASSERT_GE(fd, 0) << os::Utf8FromPath(path);
    ASSERT_EQ(os::WriteSome(fd, bytes.data(), bytes.size()), static_cast<int64_t>(bytes.size()));
    ASSERT_TRUE(os::Close(fd));
}

TEST(OsPaths, KeepEveryCharacterOfAUtf8NameBothWays) {
    const std::string name = "\xCE\xA9mega/\xE6\x97\xA5\xE6\x9C\xAC.csv";  // Ωmega/日本.csv
    // The name holds a separator, so the path has two parts and filename() must give back only the
    // second, still byte for byte as UTF-8.
    const std::filesystem::path path = os::PathFromUtf8(name);
    EXPECT_EQ(os::Utf8FromPath(path), name);
    EXPECT_EQ(os::Utf8FromPath(path.filename()), "\xE6\x97\xA5\xE6\x9C\xAC.csv");
}

TEST(OsFiles, WriteAFileNamedInAnyScript) {
    Scratch dir;
    const auto folder = dir.path() / os::PathFromUtf8("\xCE\xA9mega");
    // The folder is made from the same converted path the file will use, so both names go through
    // one conversion.
    std::filesystem::create_directory(folder);
    const auto file = folder / os::PathFromUtf8("\xE6\x97\xA5\xE6\x9C\xAC.csv");
    Write(file, "x");
    EXPECT_EQ(Read(file), "x");
}

TEST(OsFiles, WriteLineEndsByteForByte) {
    Scratch dir;
    const auto file = dir.path() / "lines.csv";
    // Three kinds of line end side by side, CRLF, LF and a lone CR, each of which must come back
    // unchanged.
    Write(file, "a\r\nb\nc\r");
    EXPECT_EQ(Read(file), "a\r\nb\nc\r") << "no line-end translation";
}

TEST(OsFiles, ReplaceByRenameReplacesTheFileThere) {
    Scratch dir;
    const auto target = dir.path() / "profile.ini";
    Write(target, "old");
    std::filesystem::path temp;
    // CreateBeside fills temp with the new file's name; it must be in the target's folder, where a
    // rename can replace the target.
    const int fd = os::CreateBeside(target, temp);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(temp.parent_path(), target.parent_path());
    ASSERT_EQ(os::WriteSome(fd, "new", 3), 3);
    ASSERT_TRUE(os::Close(fd));
    ASSERT_TRUE(os::ReplaceByRename(temp, target)) << errno;
    EXPECT_EQ(Read(target), "new");
    // After the rename the temporary name must no longer exist.
    EXPECT_FALSE(std::filesystem::exists(temp));
}

TEST(OsFiles, AFolderNamedAsAFileIsSaidToBeOne) {
    Scratch dir;
    // Cleared first so the check below sees the errno that Open set, not one left from an earlier
    // call.
    errno = 0;
    EXPECT_EQ(os::Open(dir.path(), os::Access::WriteEmpty), -1);
    EXPECT_EQ(errno, EISDIR);
    os::FileInfo info;
    // A separator is appended to the folder's name as text, to show Stat accepts a folder named
    // with one at its end.
    ASSERT_TRUE(os::Stat(os::PathFromUtf8(os::Utf8FromPath(dir.path()) + "/"), info))
        << "a folder named with a separator at its end";
    EXPECT_TRUE(info.folder);
    EXPECT_FALSE(info.regular);
}

TEST(OsFiles, TruncateCutsTheFileAndMovesToItsEnd) {
    Scratch dir;
    const auto file = dir.path() / "log.csv";
    const int fd = os::Open(file, os::Access::ReadWriteEmpty);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(os::WriteSome(fd, "line 1\r\nline", 12), 12);
    ASSERT_TRUE(os::Truncate(fd, 8));
    ASSERT_EQ(os::WriteSome(fd, "more", 4), 4);
    os::FileInfo info;
    ASSERT_TRUE(os::Stat(fd, info));
    EXPECT_EQ(info.size, 12u);
    ASSERT_TRUE(os::Close(fd));
    EXPECT_EQ(Read(file), "line 1\r\nmore");
}

TEST(OsPrivateFiles, WritePrivateFileCreatesOrReplacesTheWholeFile) {
    Scratch dir;
    const auto file = dir.path() / "profile.ini";
    // WritePrivateFile returns only true or false, so errno is streamed to show why it failed.
    ASSERT_TRUE(os::WritePrivateFile(file, "first\r\n")) << errno;
    EXPECT_EQ(Read(file), "first\r\n");
    ASSERT_TRUE(os::WritePrivateFile(file, "second")) << errno;
    EXPECT_EQ(Read(file), "second");
    // Exactly one entry in the scratch folder shows that neither write left a temporary file
    // beside the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "nothing is left beside it";
}

TEST(OsPrivateFiles, WritePrivateFileSaysWhyItCannotWrite) {
    Scratch dir;
    errno = 0;
    // A missing parent folder must fail with ENOENT, and a folder given as the file must fail with
    // EISDIR while the folder stays in place.
    EXPECT_FALSE(os::WritePrivateFile(dir.path() / "no" / "such.ini", "x"));
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_FALSE(os::WritePrivateFile(dir.path(), "x"));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path()));
}

}  // namespace
}  // namespace quarnel
