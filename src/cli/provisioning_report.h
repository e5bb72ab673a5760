// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace quarnel::cli {

struct CliEnvironment;

// The record of which tracker got which configuration (--report FILE): a CSV file (RFC
// 4180, CR LF line ends) with one row per tracker, appended and synced as each tracker
// ends, so that the rows written so far survive an interrupted run. A new or empty file
// first gets the header:
//
//   time_utc,imei,firmware_version,profile,profile_checksum,result
//
// Rows from earlier runs are kept. Append may be called from several threads.
class ProvisioningReport {
public:
    struct Row {
        std::time_t when;  // written as 2024-06-01T12:00:00Z
        std::string imei;  // empty when the tracker could not be read
        std::string firmware;
        std::string profile;   // the profile file as named on the command line
        std::string checksum;  // the checksum of its values
        std::string result;    // "OK", or "failed (6): ..."
    };

    // Checks that `file` can be appended to (creating it), and writes the header into a new
    // or empty one. A row cut short at the end (a run killed, or the power lost, while it
    // wrote) is removed, so every row stays whole and the next one starts a line of its
    // own; `cutOff` receives what was removed. False, with the reason, when it cannot.
    bool Open(const std::filesystem::path& file, std::string& error, std::string* cutOff = nullptr);
    bool Append(const Row& row, std::string& error);

private:
    std::mutex m_mutex;
    std::filesystem::path m_file;
};

// Opens the record that --report names, and warns on `env` about a row cut off at its end.
// Nothing, with `status` set and the reason reported, when it cannot be kept.
std::unique_ptr<ProvisioningReport> OpenRecord(const std::string& path, CliEnvironment& env,
                                               int& status);

}  // namespace quarnel::cli
