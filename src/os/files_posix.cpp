// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "os/files.h"

namespace quarnel::os {

namespace {

int Flags(Access access) {
    // An Access value outside the enum reaches the final return and opens for reading only.
    switch (access) {
        case Access::Read:
            return O_RDONLY;
        case Access::ReadNoWait:
            return O_RDONLY | O_NONBLOCK;
        case Access::ReadWriteCreate:
            return O_RDWR | O_CREAT;
        case Access::ReadWriteEmpty:
            return O_RDWR | O_CREAT | O_TRUNC;
        case Access::WriteEmpty:
            return O_WRONLY | O_CREAT | O_TRUNC;
        case Access::Append:
            return O_WRONLY | O_CREAT | O_APPEND;
    }
    return O_RDONLY;
}

void Fill(const struct stat& s, FileInfo& info) {
    info.regular = S_ISREG(s.st_mode);
    info.folder = S_ISDIR(s.st_mode);
    info.size = static_cast<uint64_t>(s.st_size);
    info.permissions = static_cast<unsigned>(s.st_mode & 07777);
}

}  // namespace

int Open(const std::filesystem::path& path, Access access) {
    int fd = -1;
    do {
        // O_CLOEXEC keeps the descriptor from child processes; 0666 is reduced by the umask for a
        // created file. An interrupted open is retried.
        fd = ::open(path.c_str(), Flags(access) | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int OpenPrivate(const std::filesystem::path& path, Access access) {
    const bool empties = access == Access::WriteEmpty || access == Access::ReadWriteEmpty;
    int fd = -1;
    do {
        // Not emptied at the open: a file that cannot be made private keeps its contents.
        fd = ::open(path.c_str(), (Flags(access) & ~O_TRUNC) | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    // Failed, or nothing to empty: an existing file keeps its permissions.
    if (fd < 0 || !empties) {
        return fd;
    }
    struct stat s {};
    if (::fstat(fd, &s) != 0) {
        // close may change errno, so fstat's error is saved and restored for the caller.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(s.st_mode)) {
        return fd;  // a device or a pipe: nothing to narrow, nothing to empty
    }
    // Example: an existing file with mode 0644 has 044 in the group and other bits, so fchmod
    // makes it 0644 & 0700 = 0600 before ftruncate; a file already 0600 skips fchmod. If either
    // step fails the contents stay as they were.
    if (((s.st_mode & 077) != 0 && ::fchmod(fd, s.st_mode & 0700) != 0) ||
        ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

int CreateBeside(const std::filesystem::path& target, std::filesystem::path& temp) {
    // mkostemp replaces the six trailing X's in place to make a name no file has and creates it
    // with mode 0600, hence the writable copy; temp changes only on success.
    std::string name = target.native() + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) {
        temp = name;
    }
    return fd;
}

int64_t ReadSome(int fd, void* dest, size_t size) {
    ssize_t n = 0;
    do {
        n = ::read(fd, dest, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

int64_t WriteSome(int fd, const void* bytes, size_t size) {
    ssize_t n = 0;
    do {
        // May take fewer bytes than size and return that count; CsvFile::Write loops for the rest.
        n = ::write(fd, bytes, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

bool Close(int fd) {
    // Not retried on EINTR: Linux releases the descriptor either way.
    return ::close(fd) == 0 || errno == EINTR;
}

bool Sync(int fd) {
    return ::fsync(fd) == 0;
}

bool Stat(int fd, FileInfo& info) {
    struct stat s {};
    if (::fstat(fd, &s) != 0) {
        return false;
    }
    Fill(s, info);
    return true;
}

bool Stat(const std::filesystem::path& path, FileInfo& info) {
    struct stat s {};
    if (::stat(path.c_str(), &s) != 0) {
        return false;
    }
    Fill(s, info);
    return true;
}

bool Truncate(int fd, uint64_t size) {
    // The seek moves the position to the new end; without it the next write would land at the old
    // position and leave a gap of zero bytes.
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0 &&
           ::lseek(fd, static_cast<off_t>(size), SEEK_SET) >= 0;
}

bool SetPermissions(int fd, unsigned permissions) {
    // Only the permission, setuid, setgid and sticky bits are passed on.
    return ::fchmod(fd, static_cast<mode_t>(permissions & 07777)) == 0;
}

bool ReplaceByRename(const std::filesystem::path& from, const std::filesystem::path& to) {
    // On POSIX, rename replaces an existing `to` in one step when both are on the same filesystem.
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool Remove(const std::filesystem::path& path) {
    return ::unlink(path.c_str()) == 0;
}

bool IsTerminal(int fd) {
    // isatty returns 1 for a terminal and 0 otherwise.
    return ::isatty(fd) == 1;
}

}  // namespace quarnel::os
