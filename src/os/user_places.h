// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>
#include <string>

// Where this computer and its user are: its name, and the folder a program keeps its
// user's lasting state in.
namespace quarnel::os {

// The computer's name (Linux: the host name; Windows: the computer's DNS host name), as
// UTF-8; empty when the system gives none.
std::string HostName();

// The folder for state that outlives a run and belongs to the user: $XDG_STATE_HOME, or
// ~/.local/state, on Linux; %LOCALAPPDATA% on Windows. Empty when there is none.
std::filesystem::path UserStateFolder();

// Creates `folder` and whatever folders above it are missing. The folders it creates are
// for their owner alone (0700 on Linux; on Windows they take their parent's permissions,
// which are the user's own under %LOCALAPPDATA%). False, with errno set, when it cannot.
bool MakePrivateFolders(const std::filesystem::path& folder);

}  // namespace quarnel::os
