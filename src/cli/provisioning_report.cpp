// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/provisioning_report.h"

#include "cli/cli_environment.h"
#include "cli/device_run.h"
#include "cli/exit_status.h"
#include "os/files.h"
#include "os/whole_file.h"
#include "profile/profile_write.h"
#include "record/csv_text.h"

namespace quarnel::cli {

namespace {

using record::CsvField;

// Ends in CR LF like every row Append writes.
constexpr std::string_view kHeader =
    "time_utc,imei,firmware_version,profile,profile_checksum,result\r\n";

}  // namespace

// The mutex keeps Open from interleaving with Append on m_file.
bool ProvisioningReport::Open(const std::filesystem::path& file, std::string& error,
                              std::string* cutOff) {
    std::lock_guard lock(m_mutex);
    m_file = file;
    uint64_t size = 0;
    // Appending nothing creates the file if needed, shows it can be written to, and returns its
    // current size.
    if (!os::AppendToFile(file, "", error, &size)) {
        return false;
    }
    // For example, a 120-byte file whose last 30 bytes are a partial row is cut to 90. size
    // becomes 90 and no second header is written. If the removed part was the whole file, size
    // drops to 0 and the header is written.
    if (size > 0) {
        std::string removed;
        if (!os::CutToLastLine(file, removed, error)) {
            return false;
        }
        if (cutOff != nullptr) {
            *cutOff = removed;
        }
        size -= removed.size();
    }
    // Short-circuit: the header goes only into a file that is empty after the cut.
    return size > 0 || os::AppendToFile(file, kHeader, error);
}

std::unique_ptr<ProvisioningReport> OpenRecord(const std::string& path, CliEnvironment& env,
                                               int& status) {
    auto report = std::make_unique<ProvisioningReport>();
    std::string error;
    std::string cutOff;
    if (!report->Open(os::PathFromUtf8(path), error, &cutOff)) {
        status = Report(env, {ExitStatus::FileError, error});
        return nullptr;
    }
    if (!cutOff.empty()) {
        Warn(env, path + " ended in a row cut short (a run was stopped while it wrote it); it " +
                      "was removed: " + cutOff);
    }
    return report;
}

bool ProvisioningReport::Append(const Row& row, std::string& error) {
    // The line is built before the lock is taken, so only the append itself is serialized between
    // threads. Each field is quoted as needed by CsvField.
    const std::string line = CsvField(Utf8(UtcTimeText(row.when))) + "," + CsvField(row.imei) +
                             "," + CsvField(row.firmware) + "," + CsvField(row.profile) + "," +
                             CsvField(row.checksum) + "," + CsvField(row.result) + "\r\n";
    std::lock_guard lock(m_mutex);
    return os::AppendToFile(m_file, line, error);
}

}  // namespace quarnel::cli
