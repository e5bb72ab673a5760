// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include <cerrno>
#include <system_error>

#include "os/files.h"

namespace quarnel::os {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const int64_t n = WriteSome(fd, bytes.data(), bytes.size());
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;  // a write that takes nothing would loop for ever
            }
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The file a link names, so that the link stays and its file is replaced; the path
// itself for anything else (a dangling link too).
std::filesystem::path Resolved(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error)) {
        return path;
    }
    std::filesystem::path target = std::filesystem::canonical(path, error);
    return error ? path : target;
}

// Writes straight into a device or a pipe, which cannot be replaced.
bool WriteThrough(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = OpenPrivate(path, Access::WriteEmpty);
    if (fd < 0) {
        return false;
    }
    bool ok = WriteAll(fd, bytes);
    int error = errno;
    if (!Close(fd) && ok) {
        ok = false;
        error = errno;
    }
    errno = error;
    return ok;
}

}  // namespace

bool WritePrivateFile(const std::filesystem::path& target, std::string_view bytes) {
    const std::filesystem::path path = Resolved(target);
    FileInfo old;
    const bool exists = Stat(path, old);
    if (!exists && errno != ENOENT) {
        return false;
    }
    if (exists && !old.regular) {
        return WriteThrough(path, bytes);
    }
    std::filesystem::path temp;
    const int fd = CreateBeside(path, temp);
    if (fd < 0) {
        return false;
    }
    const unsigned permissions = exists ? (old.permissions & 0700u) : 0600u;
    bool ok = WriteAll(fd, bytes) && SetPermissions(fd, permissions) && Sync(fd);
    int error = errno;
    if (!Close(fd) && ok) {
        ok = false;
        error = errno;
    }
    if (ok && !ReplaceByRename(temp, path)) {
        ok = false;
        error = errno;
        if (!exists && error == EACCES) {
            // Something is there that the system's stat did not show and that cannot be
            // replaced: a device as Wine shows /dev/full or /dev/null to a Windows
            // program. Written to as it is, it says what is wrong, or takes the bytes.
            Remove(temp);
            return WriteThrough(path, bytes);
        }
    }
    if (!ok) {
        Remove(temp);
        errno = error;
    }
    return ok;
}

}  // namespace quarnel::os
