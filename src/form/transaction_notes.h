// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

#include "device/hid_cmd.h"
#include "form/command_outcome.h"

namespace quarnel {

// Notes on `outcome` where the tracker was found and whether both handles opened. The
// command goes on either way, as the window's does: transfers on a missing handle fail
// at once.
void NoteOpened(CommandOutcome& outcome, const CHidIO& io);

// Notes a transaction of `cmd` that got no answer, named by `what`; nothing when it was
// answered, and nothing either when the tracker could not be opened: then no command
// reached it. Returns whether it was answered.
bool NoteTransaction(CommandOutcome& outcome, const CHidCmd& cmd, const std::string& what);

}  // namespace quarnel
