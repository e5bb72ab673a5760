// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>

#include "cli/cli_environment.h"

namespace quarnel::cli {

// The station's outbox: the one `env` names, else the file QUARNELCTL_OUTBOX names, else
// quarnel/outbox.db in the user's state folder (~/.local/state on Linux, %LOCALAPPDATA% on
// Windows).
std::filesystem::path OutboxFile(const CliEnvironment& env);

}  // namespace quarnel::cli
