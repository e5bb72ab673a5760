// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "os/whole_file.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>
#include <vector>

#include "os/files.h"

namespace quarnel::os {

namespace {

// This is the errno text of the generic category, for example ENOENT's "No such file or
// directory".
std::string Reason(int error) {
    return std::generic_category().message(error);
}

// It builds messages such as "cannot open <path>: <reason>", with the path written as UTF-8.
std::string Describe(const std::filesystem::path& path, const char* what, int error) {
    return std::string("cannot ") + what + " " + os::Utf8FromPath(path) + ": " + Reason(error);
}

// The errno value comes back through error. A write that takes no bytes gives EIO, so the loop
// cannot spin.
bool WriteAll(int fd, std::string_view bytes, int& error) {
    while (!bytes.empty()) {
        const int64_t n = os::WriteSome(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
        } else {
            error = n < 0 ? errno : EIO;
            return false;
        }
    }
    return true;
}

}  // namespace

bool ReadWholeFile(const std::filesystem::path& path, size_t limit, std::string& bytes,
                   std::string& error) {
    bytes.clear();
    const int fd = os::Open(path, os::Access::Read);
    if (fd < 0) {
        // A folder cannot be read, whether the system refused to open it (Windows) or
        // only to read it (Linux): the same message on both.
        error = Describe(path, errno == EISDIR ? "read" : "open", errno);
        return false;
    }
    // The file is read 64 KiB at a time, and anything over limit is cut off. For example, with a
    // limit of 100, a first read of 150 bytes leaves 100.
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const int64_t n = os::ReadSome(fd, buffer.data(), buffer.size());
        if (n < 0) {
            error = Describe(path, "read", errno);
            os::Close(fd);
            return false;
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer.data(), static_cast<size_t>(n));
        if (bytes.size() >= limit) {
            bytes.resize(limit);
            break;
        }
    }
    // Closing's result is not checked, and the bytes already read stand.
    os::Close(fd);
    return true;
}

bool AppendToFile(const std::filesystem::path& path, std::string_view bytes, std::string& error,
                  uint64_t* sizeBefore) {
    const int fd = os::Open(path, os::Access::Append);
    if (fd < 0) {
        error = Describe(path, "open", errno);
        return false;
    }
    os::FileInfo info;
    int code = 0;
    // The stat runs before the write, so sizeBefore is the length before these bytes.
    bool ok = os::Stat(fd, info);
    if (!ok) {
        code = errno;
    }
    if (ok && sizeBefore != nullptr) {
        *sizeBefore = info.size;
    }
    // A failed stat skips the write and keeps its errno in code.
    ok = ok && WriteAll(fd, bytes, code);
    if (ok && !bytes.empty() && !os::Sync(fd) && errno != EINVAL) {
        // EINVAL: a special file that cannot be synced; there is nothing to lose.
        ok = false;
        code = errno;
    }
    // A close failure replaces code only when everything before it succeeded, so the first error
    // is the one reported.
    if (!os::Close(fd) && ok) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        error = Describe(path, "append to", code);
        return false;
    }
    return true;
}

bool CutToLastLine(const std::filesystem::path& path, std::string& removed, std::string& error) {
    removed.clear();
    std::string bytes;
    if (!ReadWholeFile(path, std::numeric_limits<size_t>::max(), bytes, error)) {
        return false;
    }
    const size_t lastLine = bytes.rfind('\n');
    // keep is the length up to and including the last LF. "a\nb" gives 2, "a\n" gives 2, which
    // equals its size so nothing is cut, and text with no LF gives 0.
    const size_t keep = lastLine == std::string::npos ? 0 : lastLine + 1;
    if (keep == bytes.size()) {
        return true;
    }
    // The file is opened without truncation, so Truncate alone decides what stays.
    const int fd = os::Open(path, os::Access::ReadWriteCreate);
    bool ok = fd >= 0 && os::Truncate(fd, keep) && os::Sync(fd);
    // errno is captured before Close can change it, and if Open failed it holds Open's error.
    int code = errno;
    if (fd >= 0 && !os::Close(fd) && ok) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        error = Describe(path, "repair", code);
        return false;
    }
    // removed is filled only after the cut has been synced and closed.
    removed = bytes.substr(keep);
    return true;
}

bool WritePrivateFile(const std::filesystem::path& path, std::string_view bytes,
                      std::string& error) {
    FileInfo before;
    // Whether the file existed before the write decides which message a failure gets.
    const bool existed = Stat(path, before);
    if (os::WritePrivateFile(path, bytes)) {
        return true;
    }
    const int code = errno;
    // A missing folder is what the user has to look at.
    if (!existed && code == ENOENT) {
        // A bare file name has an empty parent, so the message names "." instead.
        const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
        error = Describe(folder, "create a file in", code);
    } else {
        error = Describe(path, "write", code);
    }
    return false;
}

}  // namespace quarnel::os
