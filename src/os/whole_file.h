// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quarnel::os {

// Whole-file reads and writes (profiles, logs, records), each failure with its reason in
// plain English ("No such file or directory").

// Reads at most `limit` bytes of `path` (enough to tell that a file is too large).
bool ReadWholeFile(const std::filesystem::path& path, size_t limit, std::string& bytes,
                   std::string& error);

// Appends `bytes` to `path` (created if need be) in one write and syncs it, so a record
// written before a crash or a pulled plug is kept. Returns the file's size before, in
// `sizeBefore` when given.
bool AppendToFile(const std::filesystem::path& path, std::string_view bytes, std::string& error,
                  uint64_t* sizeBefore = nullptr);

// Cuts `path` back to the end of its last line (its last LF), removing a line that a write
// cut short; `removed` receives what was cut (empty when the file ends with a line end or
// is empty). The file is synced after the cut.
bool CutToLastLine(const std::filesystem::path& path, std::string& removed, std::string& error);

// Writes `bytes` as the whole of the private file `path` (a profile: it holds passwords),
// as WritePrivateFile(path, bytes) in os/files.h does: owner-only, and the old file or the
// new one, never a mix; a symbolic link is followed, a device written to as it is. True
// only when every byte reached it (so a full disk, or /dev/full, is an error).
bool WritePrivateFile(const std::filesystem::path& path, std::string_view bytes,
                      std::string& error);

}  // namespace quarnel::os
