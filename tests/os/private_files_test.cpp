// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// Files that hold secrets or personal data are their owner's alone, whatever the umask;
// the others follow it. Linux only: on Windows a file takes its folder's access list.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "os/files.h"
#include "support/row_name.h"

namespace quarnel {
namespace {

using test::PrintTo;

// A folder of its own, under a umask that would leave new files readable by everyone.
class PrivateFiles : public ::testing::Test {
protected:
    // umask returns the previous mask, saved so the destructor can put it back; 022 clears only
    // the write bits for group and others, so a file asked for as 0666 would come out 0644,
    // readable by everyone.
    PrivateFiles() : m_oldMask(::umask(022)) {
        std::random_device seed;
        m_dir =
            std::filesystem::temp_directory_path() / ("quarnel-private-" + std::to_string(seed()));
        std::filesystem::create_directories(m_dir);
    }
    // Restores the process umask before removing the folder, so later tests in this process see
    // the umask they started with.
    ~PrivateFiles() override {
        ::umask(m_oldMask);
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    // lstat reads a symbolic link's own mode rather than its target's; masking with 07777 keeps
    // the permission, setuid, setgid and sticky bits and drops the file-type bits.
    static unsigned Mode(const std::filesystem::path& path) {
        struct stat s {};
        EXPECT_EQ(::lstat(path.c_str(), &s), 0) << path;
        return s.st_mode & 07777;
    }
    static std::string Read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A file with `bytes` and the permissions `mode`, as another program left it.
    static void Make(const std::filesystem::path& path, const std::string& bytes, unsigned mode) {
        // The temporary ofstream is closed at the end of this statement, before chmod sets the
        // exact mode whatever the umask.
        std::ofstream(path, std::ios::binary) << bytes;
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    }
    // Counts every entry in the folder, so a test can see that no temporary file was left beside
    // the one written.
    size_t Entries() const {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(m_dir),
                                                 std::filesystem::directory_iterator()));
    }

    std::filesystem::path m_dir;

private:
    mode_t m_oldMask;
};

// One row of the parameterized test: its label and the access mode handed to OpenPrivate.
struct AccessCase {
    const char* name;
    os::Access access;
};

class NewPrivateFile : public PrivateFiles, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(NewPrivateFile, IsCreatedForItsOwnerAlone) {
    const auto file = m_dir / "log.csv";
    const int fd = os::OpenPrivate(file, GetParam().access);
    ASSERT_GE(fd, 0) << errno;
    ASSERT_TRUE(os::Close(fd));
    // 0600 despite the fixture's 022 umask, for each of the four access modes listed below.
    EXPECT_EQ(Mode(file), 0600u);
}

INSTANTIATE_TEST_SUITE_P(Accesses, NewPrivateFile,
                         ::testing::Values(AccessCase{"ReadWriteCreate",
                                                      os::Access::ReadWriteCreate},
                                           AccessCase{"ReadWriteEmpty", os::Access::ReadWriteEmpty},
                                           AccessCase{"WriteEmpty", os::Access::WriteEmpty},
                                           AccessCase{"Append", os::Access::Append}),
                         test::RowName());

TEST_F(PrivateFiles, ASharedFileFollowsTheUmask) {
    const auto file = m_dir / "installed.csv";
    const int fd = os::Open(file, os::Access::Append);
    ASSERT_GE(fd, 0) << errno;
    ASSERT_TRUE(os::Close(fd));
    // Under the 022 umask a plain Open yields 0644, showing it does not narrow the mode the way
    // OpenPrivate does.
    EXPECT_EQ(Mode(file), 0644u);
}

TEST_F(PrivateFiles, AnEmptiedFileIsMadePrivateBeforeItIsWritten) {
    const auto file = m_dir / "trip.gpx";
    // 0664 grants group write and world read, both of which OpenPrivate must remove when it
    // empties the file.
    Make(file, "an older trip", 0664);
    const int fd = os::OpenPrivate(file, os::Access::WriteEmpty);
    ASSERT_GE(fd, 0) << errno;
    // Checked while the descriptor is still open and nothing has been written, so the narrowing
    // happens at open, not at close.
    EXPECT_EQ(Mode(file), 0600u);
    os::FileInfo info;
    ASSERT_TRUE(os::Stat(fd, info));
    EXPECT_EQ(info.size, 0u);
    ASSERT_TRUE(os::Close(fd));
}

TEST_F(PrivateFiles, AFileThatIsOnlyOpenedKeepsItsPermissions) {
    const auto file = m_dir / "trip.csv";
    Make(file, "kept", 0644);
    // ReadWriteCreate does not empty an existing file, so the file keeps both its content and its
    // 0644 mode.
    const int fd = os::OpenPrivate(file, os::Access::ReadWriteCreate);
    ASSERT_GE(fd, 0) << errno;
    ASSERT_TRUE(os::Close(fd));
    EXPECT_EQ(Mode(file), 0644u);
    EXPECT_EQ(Read(file), "kept");
}

TEST_F(PrivateFiles, ADeviceKeepsItsPermissions) {
    // The full st_mode, type bits included, is kept to compare with the device after both private
    // writes.
    struct stat before {};
    ASSERT_EQ(::stat("/dev/null", &before), 0);
    const int fd = os::OpenPrivate("/dev/null", os::Access::WriteEmpty);
    ASSERT_GE(fd, 0) << errno;
    ASSERT_TRUE(os::Close(fd));
    // On a character device WritePrivateFile must write in place; replacing it by rename would
    // turn it into a regular file.
    EXPECT_TRUE(os::WritePrivateFile("/dev/null", "x")) << errno;
    struct stat after {};
    ASSERT_EQ(::stat("/dev/null", &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode)) << "written to, never replaced";
    EXPECT_EQ(after.st_mode, before.st_mode);
}

struct ReplaceCase {
    const char* name;
    unsigned before;  // 0: no file there yet
    unsigned after;
};

class ReplacedPrivateFile : public PrivateFiles,
                            public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(ReplacedPrivateFile, IsItsOwnersAloneAfterwards) {
    const auto file = m_dir / "fleet.ini";
    if (GetParam().before != 0) {
        Make(file, "old", GetParam().before);
    }
    ASSERT_TRUE(os::WritePrivateFile(file, "new")) << errno;
    EXPECT_EQ(Read(file), "new");
    EXPECT_EQ(Mode(file), GetParam().after);
    // One entry only: the replacement left no temporary file behind.
    EXPECT_EQ(Entries(), 1u);
}

// Any group or other bits are narrowed to 0600, while 0400, already the owner's alone, keeps its
// read-only mode instead of gaining write.
INSTANTIATE_TEST_SUITE_P(Permissions, ReplacedPrivateFile,
                         ::testing::Values(ReplaceCase{"NewFile", 0, 0600},
                                           ReplaceCase{"OwnerOnlyStaysSo", 0600, 0600},
                                           ReplaceCase{"ReadableByAllIsNarrowed", 0644, 0600},
                                           ReplaceCase{"GroupWritableIsNarrowed", 0660, 0600},
                                           ReplaceCase{"ReadOnlyForTheOwnerStaysSo", 0400, 0400}),
                         test::RowName());

TEST_F(PrivateFiles, ALinkIsFollowedAndTheFileItNamesReplaced) {
    const auto file = m_dir / "real.ini";
    const auto link = m_dir / "link.ini";
    Make(file, "old", 0644);
    // create_symlink(target, link): link.ini points at real.ini.
    std::filesystem::create_symlink(file, link);
    ASSERT_TRUE(os::WritePrivateFile(link, "new")) << errno;
    // The link itself survives the write; the new content and the 0600 mode land on the file it
    // names.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Read(file), "new");
    EXPECT_EQ(Mode(file), 0600u);
}

// A write cut short (here by a file-size limit, as a full disk would) leaves the old file
// whole, and no part-written file beside it.
TEST_F(PrivateFiles, AFailedReplaceLeavesTheOldFileWhole) {
    const auto file = m_dir / "fleet.ini";
    Make(file, "the old profile", 0600);
    // Ignoring SIGXFSZ turns a write past the size limit into a failed write with EFBIG, instead
    // of the signal ending the test process.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction oldAction {};
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &oldAction), 0);
    rlimit oldLimit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
    rlimit limit = oldLimit;
    // Only the soft limit is lowered, to 8 bytes, so the 100-byte write fails, while the unchanged
    // hard limit lets setrlimit raise it back below.
    limit.rlim_cur = 8;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    errno = 0;
    const bool written = os::WritePrivateFile(file, std::string(100, 'n'));
    // Copied at once, since the setrlimit and sigaction calls that follow may change errno.
    const int error = errno;
    ::setrlimit(RLIMIT_FSIZE, &oldLimit);
    ::sigaction(SIGXFSZ, &oldAction, nullptr);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, EFBIG);
    // The old text is intact, and a count of 1 shows the part-written temporary file was removed.
    EXPECT_EQ(Read(file), "the old profile");
    EXPECT_EQ(Entries(), 1u);
}

}  // namespace
}  // namespace quarnel
