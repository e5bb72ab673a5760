// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>

#include "cli/fleet_run.h"

namespace quarnel::cli {

// How a tracker's command ended, as --json names it: the command's own ending when that
// is what ended it ("no-reply", "cannot-open"), else the exit status's ("file-failed",
// "read-back-differs"); "finished" on success.
std::string_view OutcomeName(const TrackerOutcome& tracker);

// One tracker's line of --json: a JSON object on one line, without its line end. The
// fields are documented in docs/quarnelctl.md ("Output for scripts: --json").
std::string TrackerJson(const TrackerOutcome& tracker);

}  // namespace quarnel::cli
