// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// quarnelctl record show|list|drift|export|status|sync|init: the record's questions, its
// station's outbox, and its making.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/device_run.h"
#include "cli/record_output.h"
#include "cli/record_places.h"
#include "os/files.h"
#include "os/whole_file.h"
#include "profile/profile_file.h"
#include "record/csv_store.h"
#include "record/csv_text.h"
#include "record/outbox.h"
#include "record/record_open.h"
#include "record/record_queries.h"
#include "record/station_record.h"

namespace quarnel::cli {

namespace {

using record::RecordRow;

// Added to the end of every usage message, so that each misuse of a record command points to its
// help.
constexpr std::string_view kHint = " (see quarnelctl record --help)";

// Reports with the Usage status and returns what Report returns, which the callers pass on as the
// exit status.
int Usage(CliEnvironment& env, const std::string& message) {
    return Report(env, {ExitStatus::Usage, message + std::string(kHint)});
}

// The verbs, their operands, and the options each takes besides --record.
struct Verb {
    std::string_view name;
    // How many operands follow the verb's own name, which is operands[0].
    size_t operands;
    // When true, Misfit rejects the command unless --record is given.
    bool needsRecord;
    // Whether the verb accepts --json, --failed, --since and --station, in that order.
    bool json, failed, since, station;
};

// RunRecord searches this table by name. Status and sync read the outbox and so can run without
// --record, and list is the one verb that takes every option.
constexpr Verb kVerbs[] = {
    {"show", 1, true, true, false, false, false},
    {"list", 0, true, true, true, true, true},
    {"drift", 1, true, true, false, false, false},
    {"export", 1, true, false, false, false, false},
    {"status", 0, false, true, false, false, false},
    {"sync", 0, false, false, false, false, false},
    {"init", 0, true, false, false, false, false},
};

// Returns the first problem it finds: the operand count, then an option the verb does not take,
// then a missing --record. It returns nullopt when the line fits the verb.
std::optional<std::string> Misfit(const CommandLine& line, const Verb& verb) {
    const std::string name(verb.name);
    // operands[0] is the verb itself. For example, "record drift base.prof" gives two operands,
    // and 2 − 1 = 1 matches drift's count.
    if (line.operands.size() - 1 != verb.operands) {
        return "wrong number of arguments for record " + name;
    }
    // Each flag is true only when the option was given and the verb does not take it; the loop
    // reports the first one in this order.
    const std::pair<bool, const char*> options[] = {
        {line.json && !verb.json, "--json"},
        {line.failed && !verb.failed, "--failed"},
        {line.since.has_value() && !verb.since, "--since"},
        {line.station.has_value() && !verb.station, "--station"},
    };
    for (const auto& [given, option] : options) {
        if (given) {
            return std::string("option ") + option + " does not go with record " + name;
        }
    }
    // This is checked after the options, so a stray option is reported before a missing --record.
    if (verb.needsRecord && !line.record) {
        return "record " + name + " needs --record TARGET, the record to ask";
    }
    return std::nullopt;
}

// On failure it returns null and sets `status`: Usage when the target text does not parse,
// FileError when the store cannot be opened. Report has already printed the reason, so callers
// just return `status`. It needs line.record to be set.
std::unique_ptr<record::RecordStore> OpenForReading(const CommandLine& line, CliEnvironment& env,
                                                    int& status) {
    record::RecordTarget target;
    std::string error;
    if (!record::ParseTarget(*line.record, target, error)) {
        status = Usage(env, error);
        return nullptr;
    }
    auto store = record::OpenStore(target, record::OpenFor::Reading, error);
    if (!store) {
        status = Report(env, {ExitStatus::FileError, error});
    }
    return store;
}

// With --json the rows go to PrintRowJson even when there are none, and in text an empty result
// prints `none`. The flush comes before the stream check so that a failed write turns into
// FileError.
int Rows(const CommandLine& line, CliEnvironment& env, const std::vector<RecordRow>& rows,
         const std::vector<RowColumn>& columns, const std::string& none) {
    if (line.json) {
        PrintRowJson(env.out, rows);
    } else if (rows.empty()) {
        env.out << none << "\n";
    } else {
        PrintRowTable(env.out, rows, columns);
    }
    env.out << std::flush;
    if (!env.out) {
        return Report(env, {ExitStatus::FileError, "cannot write to standard output"});
    }
    return 0;
}

// Prints one IMEI's history.
int Show(const CommandLine& line, CliEnvironment& env, record::RecordStore& store) {
    const std::string& imei = line.operands[1];
    std::vector<RecordRow> rows;
    std::string error;
    if (!store.History(imei, rows, error)) {
        return Report(env, {ExitStatus::FileError, *line.record + ": " + error});
    }
    const int status =
        Rows(line, env, rows,
             {RowColumn::Time, RowColumn::Station, RowColumn::Path, RowColumn::Command,
              RowColumn::Profile, RowColumn::Checksum, RowColumn::Firmware, RowColumn::Result},
             "The record has no row for IMEI " + ShownText(imei) + ".");
    // The status == 0 test keeps a write failure's FileError. An empty history is printed and then
    // also ends with NoTracker, so scripts can tell it from a hit.
    if (status == 0 && rows.empty()) {
        return Report(env,
                      {ExitStatus::NoTracker, "the record has no row for IMEI " + ShownText(imei)});
    }
    return status;
}

int List(const CommandLine& line, CliEnvironment& env, record::RecordStore& store) {
    record::ListFilter filter;
    filter.failedOnly = line.failed;
    filter.station = line.station;
    if (line.since) {
        // Text that ParseUtcText cannot read leaves sinceMs empty, and that counts as a usage
        // error.
        filter.sinceMs = record::ParseUtcText(*line.since);
        if (!filter.sinceMs) {
            return Usage(env,
                         "--since takes a UTC date or time, as in 2024-06-01 or "
                         "2024-06-01T12:00:00Z, not \"" +
                             ShownText(*line.since) + "\"");
        }
    }
    std::vector<RecordRow> rows;
    std::string error;
    if (!record::ListTrackers(store, filter, rows, error)) {
        return Report(env, {ExitStatus::FileError, *line.record + ": " + error});
    }
    const int status =
        Rows(line, env, rows,
             {RowColumn::Imei, RowColumn::Time, RowColumn::Station, RowColumn::Command,
              RowColumn::Profile, RowColumn::Firmware, RowColumn::Result},
             "No tracker.");
    // With --failed, any row is a failure: two rows give "2 trackers' latest command failed" with
    // SomeFailed.
    if (status == 0 && line.failed && !rows.empty()) {
        return Report(
            env, {ExitStatus::SomeFailed, std::to_string(rows.size()) +
                                              (rows.size() == 1 ? " tracker's" : " trackers'") +
                                              " latest command failed"});
    }
    return status;
}

int Drift(const CommandLine& line, CliEnvironment& env, record::RecordStore& store) {
    const std::string& path = line.operands[1];
    std::string error;
    // The file is read with ChecksumRule::Ignore; the checksum it yields is what the record's rows
    // are compared against.
    const auto checked = LoadProfileFile(os::PathFromUtf8(path), ChecksumRule::Ignore, error);
    if (!checked) {
        return Report(env, {ExitStatus::FileError, error});
    }
    std::vector<RecordRow> rows;
    if (!record::DriftedTrackers(store, path, checked->checksum, rows, error)) {
        return Report(env, {ExitStatus::FileError, *line.record + ": " + error});
    }
    const int status =
        Rows(line, env, rows,
             {RowColumn::Imei, RowColumn::Time, RowColumn::Station, RowColumn::Command,
              RowColumn::Profile, RowColumn::Checksum},
             "Every tracker configured holds " + ShownText(path) + " (" + checked->checksum + ").");
    // When one or more rows come back, the status is ValuesDiffer, which lets a script tell drift
    // from an error.
    if (status == 0 && !rows.empty()) {
        return Report(
            env, {ExitStatus::ValuesDiffer,
                  std::to_string(rows.size()) +
                      (rows.size() == 1 ? " tracker holds" : " trackers hold") +
                      " another profile than " + ShownText(path) + " (" + checked->checksum + ")"});
    }
    return status;
}

// Builds the whole CSV in memory: the full layout's header, then one CsvLine per row from Each.
// Nothing is written when reading the record fails.
int Export(const CommandLine& line, CliEnvironment& env, record::RecordStore& store) {
    const std::string& file = line.operands[1];
    std::string bytes(record::CsvHeader(record::CsvLayout::Full));
    size_t count = 0;
    std::string error;
    if (!store.Each(
            [&](const RecordRow& row) {
                const auto fields = record::RowFields(row);
                bytes += record::CsvLine(fields);
                ++count;
                return true;
            },
            error)) {
        return Report(env, {ExitStatus::FileError, *line.record + ": " + error});
    }
    // "-" sends the CSV to standard output with no summary. Any other name is written with
    // WritePrivateFile and followed by a row count.
    if (file == "-") {
        env.out << bytes << std::flush;
    } else if (!os::WritePrivateFile(os::PathFromUtf8(file), bytes, error)) {
        return Report(env, {ExitStatus::FileError, file + ": " + error});
    } else {
        env.out << count << (count == 1 ? " row" : " rows") << " written to " << file << ".\n"
                << std::flush;
    }
    // This one stream check covers both the CSV on standard output and the summary line.
    return env.out ? 0 : Report(env, {ExitStatus::FileError, "cannot write to standard output"});
}

// The records rows wait for in the outbox `file`: the one --record names, or every one. A
// station that never kept a row for a server has no outbox, and is not given one here.
bool OutboxTargets(const CommandLine& line, const std::filesystem::path& file,
                   std::vector<std::pair<std::string, int64_t>>& targets, std::string& error) {
    // The list is cleared first, so a missing outbox leaves it empty rather than holding stale
    // entries.
    targets.clear();
    os::FileInfo info;
    // When Stat fails, there is no outbox: the function succeeds with no targets and creates no
    // file.
    if (!os::Stat(file, info)) {
        return true;
    }
    auto outbox = record::Outbox::Open(file, error);
    if (!outbox || !outbox->Targets(targets, error)) {
        return false;
    }
    // --record keeps only the outbox entries whose target text matches exactly.
    if (line.record) {
        std::erase_if(targets, [&](const auto& t) { return t.first != *line.record; });
    }
    return true;
}

// A failed OpenForReading has already reported and set `status`, and the outbox is still shown.
// Its status comes back at the end unless a later step fails. A failed row count returns at once.
int Status(const CommandLine& line, CliEnvironment& env) {
    nlohmann::ordered_json json;
    int status = 0;
    // The outbox is shown even when the record cannot be reached: that is when it matters.
    std::unique_ptr<record::RecordStore> store;
    if (line.record) {
        store = OpenForReading(line, env, status);
    }
    if (store) {
        int64_t rows = 0;
        std::string error;
        if (!store->Count(rows, error)) {
            return Report(env, {ExitStatus::FileError, *line.record + ": " + error});
        }
        // The JSON object is filled in both modes, but it is printed only with --json.
        json["record"] = {
            {"target", *line.record}, {"schema_version", store->SchemaVersion()}, {"rows", rows}};
        if (!line.json) {
            env.out << *line.record << ": " << rows << (rows == 1 ? " row" : " rows");
            // The schema version is shown only when it is positive.
            if (store->SchemaVersion() > 0) {
                env.out << ", schema version " << store->SchemaVersion();
            }
            env.out << ".\n";
        }
    }
    const std::filesystem::path file = OutboxFile(env);
    std::string error;
    std::vector<std::pair<std::string, int64_t>> targets;
    if (!OutboxTargets(line, file, targets, error)) {
        return Report(env, {ExitStatus::FileError, error});
    }
    json["outbox"] = {{"file", os::Utf8FromPath(file)},
                      {"waiting", nlohmann::ordered_json::array()}};
    int64_t total = 0;
    for (const auto& [target, rows] : targets) {
        json["outbox"]["waiting"].push_back({{"target", target}, {"rows", rows}});
        total += rows;
    }
    if (line.json) {
        // The replace error handler swaps bytes that are not valid UTF-8 in targets or paths
        // instead of throwing from dump.
        env.out << json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                << "\n";
    } else {
        // With 0 rows this prints "0 rows wait."; with 3 it prints "3 rows wait to be sent:" and
        // then one indented line per target.
        env.out << "Outbox " << os::Utf8FromPath(file) << ": " << total
                << (total == 1 ? " row waits" : " rows wait") << (total == 0 ? "." : " to be sent:")
                << "\n";
        for (const auto& [target, rows] : targets) {
            env.out << "  " << rows << " for " << ShownText(target) << "\n";
        }
    }
    env.out << std::flush;
    if (!env.out) {
        return Report(env, {ExitStatus::FileError, "cannot write to standard output"});
    }
    // This is 0 unless opening the --record store failed earlier.
    return status;
}

// Makes the record, or brings it up to date, as the first station would: for the owner of
// a database whose stations may only add rows and read them.
int Init(const CommandLine& line, CliEnvironment& env) {
    // The store is opened for Appending, unlike the other verbs, and ParseTarget errors count as
    // usage errors.
    record::RecordTarget target;
    std::string error;
    if (!record::ParseTarget(*line.record, target, error)) {
        return Usage(env, error);
    }
    auto store = record::OpenStore(target, record::OpenFor::Appending, error);
    if (!store) {
        return Report(env, {ExitStatus::FileError, error});
    }
    env.out << ShownText(*line.record) << ": ready";
    // As in status, the schema version appears only when it is positive.
    if (store->SchemaVersion() > 0) {
        env.out << " (schema version " << store->SchemaVersion() << ")";
    }
    env.out << ".\n" << std::flush;
    return env.out ? 0 : Report(env, {ExitStatus::FileError, "cannot write to standard output"});
}

// Sends each outbox target's waiting rows through a StationRecord that uses this outbox with
// background set to false. It prints one line per target and ends with FileError when any target
// still has rows waiting.
int Sync(const CommandLine& line, CliEnvironment& env) {
    const std::filesystem::path file = OutboxFile(env);
    std::string error;
    std::vector<std::pair<std::string, int64_t>> targets;
    if (!OutboxTargets(line, file, targets, error)) {
        return Report(env, {ExitStatus::FileError, error});
    }
    if (targets.empty()) {
        env.out << "Nothing waits in the outbox " << os::Utf8FromPath(file) << ".\n" << std::flush;
        return 0;
    }
    size_t failed = 0;
    for (const auto& [text, rows] : targets) {
        record::RecordTarget target;
        record::StationOptions options;
        options.outbox = file;
        options.background = false;
        std::unique_ptr<record::StationRecord> station;
        // A target that fails to parse leaves `station` null, and `error` then carries
        // ParseTarget's reason for the line below.
        if (record::ParseTarget(text, target, error)) {
            station = record::StationRecord::Open(target, options, error);
        }
        // A nonempty warning from TakeWarning counts as a failure even before Send runs; it is
        // shown when `error` is empty.
        const std::string away = station ? station->TakeWarning() : std::string();
        if (station && away.empty() && station->Send(error)) {
            env.out << ShownText(text) << ": " << rows << (rows == 1 ? " row" : " rows")
                    << " sent.\n";
            continue;
        }
        ++failed;
        // Without a station, the figures fall back to the outbox's own count: every row still
        // waits and none were sent.
        const int64_t waiting = station ? station->Figures().waiting : rows;
        const int64_t sent = station ? station->Figures().sent : 0;
        env.out << ShownText(text) << ": " << sent << " sent, " << waiting << " still wait ("
                << ShownText(error.empty() ? away : error) << ").\n";
    }
    env.out << std::flush;
    // For example, one failed target out of three gives "rows still wait for 1 of 3 records".
    if (failed > 0) {
        return Report(
            env, {ExitStatus::FileError, "rows still wait for " + std::to_string(failed) + " of " +
                                             std::to_string(targets.size()) +
                                             (targets.size() == 1 ? " record" : " records")});
    }
    return 0;
}

}  // namespace

// Finds the verb and checks the line with Misfit before doing anything else. Status, sync and init
// open what they need themselves, while show, list, drift and export share one store opened for
// reading.
int RunRecord(const CommandLine& line, CliEnvironment& env) {
    const std::string& name = line.operands.at(0);
    const auto verb = std::find_if(std::begin(kVerbs), std::end(kVerbs),
                                   [&](const Verb& v) { return v.name == name; });
    if (verb == std::end(kVerbs)) {
        return Usage(env, "no such record command: " + ShownText(name));
    }
    if (auto misfit = Misfit(line, *verb)) {
        return Usage(env, *misfit);
    }
    // These three run before OpenForReading, because status and sync may have no --record and init
    // must open the store for appending.
    if (verb->name == "status") {
        return Status(line, env);
    }
    if (verb->name == "sync") {
        return Sync(line, env);
    }
    if (verb->name == "init") {
        return Init(line, env);
    }
    int status = 0;
    std::unique_ptr<record::RecordStore> store = OpenForReading(line, env, status);
    if (!store) {
        return status;
    }
    if (verb->name == "show") {
        return Show(line, env, *store);
    }
    if (verb->name == "list") {
        return List(line, env, *store);
    }
    if (verb->name == "drift") {
        return Drift(line, env, *store);
    }
    // Export is the one verb left after the checks above.
    return Export(line, env, *store);
}

}  // namespace quarnel::cli
