// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record/csv_store.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <system_error>

#include "os/files.h"
#include "os/whole_file.h"
#include "record/csv_text.h"

namespace quarnel::record {

namespace {

// Compared byte for byte with a file's first line, CR LF included, to recognise the report layout.
constexpr std::string_view kReportHeader =
    "time_utc,imei,firmware_version,profile,profile_checksum,result\r\n";

std::string SystemError() {
    return std::error_code(errno, std::generic_category()).message();
}

// Built from kColumns through CsvLine, so the Full header follows the column list.
std::string FullHeader() {
    std::vector<std::string> names(kColumns.begin(), kColumns.end());
    return CsvLine(names);
}

// Appends `bytes` in one write and syncs them; a file created here is owner-only with
// `owned`, and follows the umask otherwise.
bool AppendSynced(const std::filesystem::path& file, std::string_view bytes, bool owned,
                  std::string& error) {
    const int fd =
        owned ? os::OpenPrivate(file, os::Access::Append) : os::Open(file, os::Access::Append);
    if (fd < 0) {
        error = SystemError();
        return false;
    }
    bool ok = true;
    // WriteSome may write less than asked, so the loop writes the rest. A zero return is turned
    // into EIO so that SystemError has a reason to give.
    while (ok && !bytes.empty()) {
        const int64_t n = os::WriteSome(fd, bytes.data(), bytes.size());
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            ok = false;
        } else {
            bytes.remove_prefix(static_cast<size_t>(n));
        }
    }
    // Sync runs only once every byte is written, so true means the whole text was written and
    // synced.
    ok = ok && os::Sync(fd);
    if (!ok) {
        error = SystemError();
    }
    // A failing close is reported only when nothing failed earlier, which keeps the first error's
    // message.
    if (!os::Close(fd) && ok) {
        error = SystemError();
        ok = false;
    }
    return ok;
}

// Truncates the file to `size` bytes and syncs the cut; the errno of the step that failed becomes
// `error`.
bool CutTo(const std::filesystem::path& file, uint64_t size, std::string& error) {
    const int fd = os::Open(file, os::Access::ReadWriteCreate);
    const bool ok = fd >= 0 && os::Truncate(fd, size) && os::Sync(fd);
    if (!ok) {
        error = SystemError();
    }
    if (fd >= 0) {
        os::Close(fd);
    }
    return ok;
}

// The status a report's result names: "OK", "failed (6): ...", "differs (12): ...".
int StatusOfResult(const std::string& result) {
    // For example, "failed (6): x" finds " (" at 6 and ')' at 9, and substr(8, 1) gives 6;
    // "differs (12): y" gives 12. Any other result, or a non-number between the brackets, gives
    // status 1.
    if (result == "OK") {
        return 0;
    }
    const size_t open = result.find(" (");
    const size_t close = result.find(')', open);
    if (open != std::string::npos && close != std::string::npos) {
        try {
            return std::stoi(result.substr(open + 2, close - open - 2));
        } catch (const std::exception&) {
        }
    }
    return 1;
}

// Stat's size becomes the read limit of ReadWholeFile.
bool ReadFile(const std::filesystem::path& file, std::string& bytes, std::string& error) {
    os::FileInfo info;
    if (!os::Stat(file, info)) {
        error = SystemError();
        return false;
    }
    return os::ReadWholeFile(file, static_cast<size_t>(info.size), bytes, error);
}

}  // namespace

std::string_view CsvHeader(CsvLayout layout) {
    static const std::string full = FullHeader();
    return layout == CsvLayout::Full ? std::string_view(full) : kReportHeader;
}

std::string CsvStore::ReportLine(const RecordRow& row) {
    // Keeps the first 19 characters of UtcText and appends Z, then the other five report columns
    // in header order.
    const std::string time = UtcText(row.timeMs);
    const std::vector<std::string> fields{time.substr(0, 19) + "Z",
                                          row.imei,
                                          row.firmwareAfter,
                                          row.profile,
                                          row.checksum,
                                          row.result};
    return CsvLine(fields);
}

std::unique_ptr<CsvStore> CsvStore::Open(const std::filesystem::path& file, bool write,
                                         CsvLayout layout, std::string& error,
                                         std::string* cutOff) {
    os::FileInfo info;
    // A missing file is an error only when reading; when writing it is created below with a
    // header.
    if (!os::Stat(file, info) && (errno != ENOENT || !write)) {
        error = SystemError();
        return nullptr;
    }
    std::string bytes;
    if (info.size > 0 && !ReadFile(file, bytes, error)) {
        return nullptr;
    }
    // An empty file, or a missing one when writing, takes the requested layout; only writing puts
    // its header in.
    if (bytes.empty()) {
        if (write && !AppendSynced(file, CsvHeader(layout), layout == CsvLayout::Full, error)) {
            return nullptr;
        }
        return std::unique_ptr<CsvStore>(new CsvStore(file, layout));
    }
    CsvReader reader(bytes);
    std::vector<std::string> header;
    const bool whole = reader.Next(header);
    const std::string_view first = std::string_view(bytes).substr(0, reader.End());
    // The first CSV line, CR LF included, must match one header byte for byte, and the matching
    // header then overrides the `layout` argument.
    if (whole && first == CsvHeader(CsvLayout::Full)) {
        layout = CsvLayout::Full;
    } else if (whole && first == CsvHeader(CsvLayout::Report)) {
        layout = CsvLayout::Report;
    } else {
        error = "not a record: its first line is neither a record's nor a report's header";
        return nullptr;
    }
    std::unique_ptr<CsvStore> store(new CsvStore(file, layout));
    std::vector<RecordRow> rows;
    // Every row is parsed now, so a file with a bad row is refused at open, and m_ids and
    // m_readSize start filled.
    if (!store->ReadAll(rows, error)) {
        return nullptr;
    }
    if (write) {
        std::vector<std::string> fields;
        // Runs through every complete row, after which End marks where the last one ended; any
        // bytes after it are a row cut short.
        while (reader.Next(fields)) {
        }
        if (reader.End() < bytes.size()) {
            // The partial row is removed so that the next append starts on a fresh line instead of
            // continuing it.
            if (!CutTo(file, reader.End(), error)) {
                return nullptr;
            }
            if (cutOff != nullptr) {
                *cutOff = bytes.substr(reader.End());
            }
        }
    }
    return store;
}

bool CsvStore::ReadAll(std::vector<RecordRow>& rows, std::string& error) {
    rows.clear();
    std::string bytes;
    if (!ReadFile(m_file, bytes, error)) {
        return false;
    }
    // Append compares the file's size with this value to tell whether another process has written
    // since.
    m_readSize = bytes.size();
    CsvReader reader(bytes);
    std::vector<std::string> fields;
    reader.Next(fields);  // the header, checked when the file was opened
    // The header counts as row 1, so messages number data rows from 2.
    size_t line = 1;
    std::set<std::string> ids;
    while (reader.Next(fields)) {
        ++line;
        RecordRow row;
        if (m_layout == CsvLayout::Full) {
            std::array<std::string, kColumns.size()> texts;
            if (fields.size() != texts.size()) {
                error = "row " + std::to_string(line) + " has " + std::to_string(fields.size()) +
                        " fields, not " + std::to_string(texts.size());
                return false;
            }
            std::move(fields.begin(), fields.end(), texts.begin());
            if (!RowFromFields(texts, row, error)) {
                error = "row " + std::to_string(line) + ": " + error;
                return false;
            }
            if (!ids.insert(row.rowId).second) {
                continue;
            }
        } else {
            // A report row needs six fields and a time that ParseUtcText accepts; otherwise the
            // whole read fails.
            const std::optional<int64_t> time =
                fields.size() == 6 ? ParseUtcText(fields[0]) : std::nullopt;
            if (!time) {
                error = "row " + std::to_string(line) + " is not a report's row";
                return false;
            }
            // A report row has no id of its own, so one is made from its row number. The command
            // is always "set", the firmware version fills two members, and the status comes from
            // the result text.
            row = RecordRow{"report-row-" + std::to_string(line),
                            *time,
                            "",
                            "",
                            fields[1],
                            fields[2],
                            fields[2],
                            "set",
                            fields[3],
                            fields[4],
                            StatusOfResult(fields[5]),
                            fields[5],
                            0};
        }
        rows.push_back(std::move(row));
    }
    // m_ids is replaced only after the whole file has been read without error.
    m_ids = std::move(ids);
    // Using NewerFirst(b, a) as less-than puts the oldest row first, and stable_sort keeps file
    // order among rows that it does not order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const RecordRow& a, const RecordRow& b) { return NewerFirst(b, a); });
    return true;
}

bool CsvStore::Append(const RecordRow& given, bool& added, std::string& error) {
    const RecordRow row = CleanRow(given);
    added = false;
    if (m_layout == CsvLayout::Report) {
        // Report rows are appended with no id check and no owner-only creation.
        added = AppendSynced(m_file, ReportLine(row), false, error);
        return added;
    }
    // Another process may have appended since the ids were read.
    os::FileInfo info;
    std::vector<RecordRow> rows;
    // The file is read again only when its size differs from the size last read; a failing Stat
    // skips the reread and keeps the ids held.
    if (os::Stat(m_file, info) && info.size != m_readSize && !ReadAll(rows, error)) {
        return false;
    }
    if (m_ids.count(row.rowId) != 0) {
        return true;
    }
    const auto fields = RowFields(row);
    const std::string line = CsvLine(fields);
    if (!AppendSynced(m_file, line, true, error)) {
        return false;
    }
    m_ids.insert(row.rowId);
    // Adding this process's own write keeps the size in step, so the next Append rereads only when
    // someone else has written.
    m_readSize += line.size();
    added = true;
    return true;
}

bool CsvStore::History(const std::string& imei, std::vector<RecordRow>& rows, std::string& error) {
    std::vector<RecordRow> all;
    if (!ReadAll(all, error)) {
        return false;
    }
    rows.clear();
    // ReadAll gives oldest first, so copying in reverse lists this IMEI's rows newest first.
    std::copy_if(all.rbegin(), all.rend(), std::back_inserter(rows),
                 [&](const RecordRow& r) { return r.imei == imei; });
    return true;
}

bool CsvStore::Latest(LatestOf which, std::vector<RecordRow>& rows, std::string& error) {
    std::vector<RecordRow> all;
    if (!ReadAll(all, error)) {
        return false;
    }
    std::map<std::string, RecordRow> newest;
    for (RecordRow& row : all) {
        // For SuccessfulConfiguration, only rows with exit status 0 from set or default count.
        if (which == LatestOf::SuccessfulConfiguration &&
            (row.exitStatus != 0 || (row.command != "set" && row.command != "default"))) {
            continue;
        }
        newest.insert_or_assign(TrackerKey(row), std::move(row));  // oldest first: last wins
    }
    rows.clear();
    // Rows come out in TrackerKey order, as the map keeps them, not by time.
    for (auto& [key, row] : newest) {
        rows.push_back(std::move(row));
    }
    return true;
}

bool CsvStore::Each(const std::function<bool(const RecordRow&)>& take, std::string& error) {
    std::vector<RecordRow> all;
    if (!ReadAll(all, error)) {
        return false;
    }
    for (const RecordRow& row : all) {
        // Stops at the first row that `take` refuses and returns false then.
        if (!take(row)) {
            return false;
        }
    }
    return true;
}

bool CsvStore::Count(int64_t& rows, std::string& error) {
    std::vector<RecordRow> all;
    if (!ReadAll(all, error)) {
        return false;
    }
    // Counts rows after ReadAll has dropped repeated ids, so a Full file's duplicates are not
    // counted.
    rows = static_cast<int64_t>(all.size());
    return true;
}

}  // namespace quarnel::record
