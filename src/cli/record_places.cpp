// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/record_places.h"

#include <cstdlib>

#include "os/files.h"
#include "os/user_places.h"

namespace quarnel::cli {

// If QUARNELCTL_OUTBOX is set but empty, it is skipped. With no state folder, the path is relative
// to the working directory: ./quarnel/outbox.db.
std::filesystem::path OutboxFile(const CliEnvironment& env) {
    if (!env.outbox.empty()) {
        return env.outbox;
    }
    if (const char* named = std::getenv("QUARNELCTL_OUTBOX"); named != nullptr && named[0] != 0) {
        return os::PathFromUtf8(named);
    }
    const std::filesystem::path state = os::UserStateFolder();
    const std::filesystem::path folder = state.empty() ? std::filesystem::path(".") : state;
    return folder / "quarnel" / "outbox.db";
}

}  // namespace quarnel::cli
