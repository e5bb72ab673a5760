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

// Creates or empties `path` and writes `bytes`; true only when every byte reached it and
// it closed without error (so a full disk, or /dev/full, is an error).
bool WriteWholeFile(const std::filesystem::path& path, std::string_view bytes, std::string& error);

// Appends `bytes` to `path` (created if need be) in one write and syncs it, so a record
// written before a crash or a pulled plug is kept. Returns the file's size before, in
// `sizeBefore` when given.
bool AppendToFile(const std::filesystem::path& path, std::string_view bytes, std::string& error,
                  uint64_t* sizeBefore = nullptr);

// Replaces the file at `path` by `bytes` all at once: written to a new file beside it,
// synced, given the old file's permissions and renamed over it. A failure leaves the old
// file as it was.
bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes, std::string& error);

// Puts a file holding `bytes` at `path`, new or in place of the file there, readable and
// writable by its owner alone (on Windows, as the folder gives it): written to a new
// file beside it, which is created private (never readable by others, not even empty),
// synced and renamed over `path`. Meant for files that hold secrets. A failure leaves a
// file that was there as it was.
bool WritePrivateFile(const std::filesystem::path& path, std::string_view bytes,
                      std::string& error);

}  // namespace quarnel::os
