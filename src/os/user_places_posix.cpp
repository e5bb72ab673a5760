// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "os/files.h"
#include "os/user_places.h"

namespace quarnel::os {

std::string HostName() {
    // The array is one longer than HOST_NAME_MAX and gethostname gets one byte less, so a
    // terminating zero stays even if a truncated name comes back without one.
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

std::filesystem::path UserStateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is not a state folder: it is ignored, as other programs do.
    if (state != nullptr && state[0] == '/') {
        return PathFromUtf8(state);
    }
    // A missing or relative HOME gives an empty path, which MakePrivateFolders refuses with
    // ENOENT.
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        return {};
    }
    return PathFromUtf8(home) / ".local" / "state";
}

bool MakePrivateFolders(const std::filesystem::path& folder) {
    if (folder.empty()) {
        errno = ENOENT;
        return false;
    }
    struct stat info {};
    // A path that already exists is accepted only as a folder, and its permissions are left as
    // they are.
    if (::stat(folder.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) {
            errno = ENOTDIR;
            return false;
        }
        return true;
    }
    if (errno != ENOENT) {
        return false;
    }
    const std::filesystem::path parent = folder.parent_path();
    // Missing parents are made first. The climb stops where parent_path returns the path itself,
    // as "/" does, or an empty path, as "a" does.
    if (parent != folder && !parent.empty() && !MakePrivateFolders(parent)) {
        return false;
    }
    // EEXIST counts as success. The 0700 is further reduced by the umask.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace quarnel::os
