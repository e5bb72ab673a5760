// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/record_keeping.h"

#include <chrono>
#include <mutex>

#include "cli/record_places.h"
#include "device/tracker_paths.h"
#include "firmware/image_check.h"
#include "firmware/md5.h"
#include "os/files.h"
#include "os/user_places.h"
#include "os/whole_file.h"
#include "profile/profile_file.h"
#include "record/row_id.h"
#include "record/station_record.h"

namespace quarnel::cli {

namespace {

// A firmware image is far smaller; a file larger than this is not read for its digest.
constexpr size_t kImageReadLimit = 64u << 20;

// Wall-clock milliseconds since the Unix epoch. They date the rows and seed their ids, while
// Recorded times durations on the tracker side's clock instead.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// What the rows of a command name besides the tracker: the profile set writes and its
// checksum, or the image update sends and its MD5 digest.
void Subject(const CommandLine& line, std::string& name, std::string& digest) {
    // A read or load error only leaves `digest` empty. The row still names the file, so a profile
    // or image that cannot be read does not stop the command from being recorded.
    std::string error;
    if (line.command == "set" && !line.operands.empty()) {
        name = line.operands[0];
        // Ignore lets a profile whose checksum is missing or wrong still give its checksum for the
        // row.
        if (auto checked = LoadProfileFile(os::PathFromUtf8(name), ChecksumRule::Ignore, error)) {
            digest = checked->checksum;
        }
    } else if (line.command == "update" && !line.operands.empty()) {
        name = line.operands[0];
        std::string bytes;
        // kImageReadLimit is 64 << 20 bytes (64 MiB). Past it, the digest stays empty.
        if (os::ReadWholeFile(os::PathFromUtf8(name), kImageReadLimit, bytes, error)) {
            // The image's digest is "md5:" followed by DigestText of the MD5 of all its bytes.
            digest = "md5:" + DigestText(Md5::Of(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                 bytes.size()));
        }
    }
}

}  // namespace

// The record while a command runs: the rows' common part, and the station's record.
class RecordKeeping {
public:
    // The station name is --station when given, else the host name. Subject and digest are worked
    // out once here, before the command runs, so every row of the run shares them.
    RecordKeeping(std::unique_ptr<record::StationRecord> station, const CommandLine& line)
        : m_station(std::move(station)), m_command(line.command) {
        m_stationName = line.station ? *line.station : os::HostName();
        Subject(line, m_subject, m_digest);
    }

    // Keeps the row of one tracker's command; false, with the reason, when it cannot.
    bool Keep(const std::string& path, const std::optional<TrackerIdentity>& identity, int status,
              const std::string& result, uint32_t ms, std::string& error) {
        const int64_t now = NowMs();
        // With no identity, imei and firmware take what a default TrackerIdentity holds.
        const TrackerIdentity known = identity.value_or(TrackerIdentity{});
        record::RecordRow row;
        // The row id is made from the same instant as timeMs.
        row.rowId = record::NewRowId(now);
        row.timeMs = now;
        row.station = m_stationName;
        row.devicePath = path;
        row.imei = known.imei;
        row.firmwareBefore = known.firmware;
        // A new firmware runs once the tracker has been restarted.
        row.firmwareAfter = m_command == "update" && status == 0 ? "" : known.firmware;
        row.command = m_command;
        row.profile = m_subject;
        row.checksum = m_digest;
        row.exitStatus = status;
        row.result = result;
        row.durationMs = ms;
        return m_station->Keep(row, error);
    }

    record::StationRecord& Station() { return *m_station; }

private:
    std::unique_ptr<record::StationRecord> m_station;
    std::string m_command;
    std::string m_stationName;
    std::string m_subject;
    std::string m_digest;
};

namespace {

// Refusals of the command line that only the record has.
std::optional<std::string> RecordMisfit(const CommandLine& line) {
    if (line.dryRun && line.record) {
        return "--dry-run sends nothing, so there is nothing to --record";
    }
    // The record command exempts itself, since it takes --station to filter its list.
    if (line.station && !line.record && line.command != "record") {
        return "--station names this station in the record: it goes with --record";
    }
    return std::nullopt;
}

std::string Warning(std::string_view text) {
    return "quarnelctl: warning: " + std::string(text) + "\n";
}

}  // namespace

int RunRecorded(const CommandLine& line, CliEnvironment& env, const std::function<int()>& command) {
    if (auto misfit = RecordMisfit(line)) {
        return Report(env, {ExitStatus::Usage, *misfit + " (see quarnelctl --help)"});
    }
    // Without --record, or for the record command itself, no station record is opened and the
    // command runs as is.
    if (!line.record || line.command == "record") {
        return command();
    }
    record::RecordTarget target;
    std::string error;
    // A target that cannot be parsed is a usage error, not a file error.
    if (!record::ParseTarget(*line.record, target, error)) {
        return Report(env, {ExitStatus::Usage, error});
    }
    record::StationOptions options;
    options.outbox = OutboxFile(env);
    std::unique_ptr<record::StationRecord> station =
        record::StationRecord::Open(target, options, error);
    if (!station) {
        return Report(env, {ExitStatus::FileError, error});
    }
    if (!station->CutOff().empty()) {
        Warn(env, *line.record +
                      " ended in a row cut short (a run was stopped while it wrote "
                      "it); it was removed: " +
                      station->CutOff());
    }
    if (const std::string warning = station->TakeWarning(); !warning.empty()) {
        Warn(env, warning);
    }
    // env.record points at a local object, so it is set only while the command runs. Clearing it
    // right after keeps a dangling pointer from outliving this function.
    RecordKeeping keeping(std::move(station), line);
    env.record = &keeping;
    const int status = command();
    env.record = nullptr;
    // Close comes before the last TakeWarning, so warnings raised while closing are still shown.
    keeping.Station().Close();
    if (const std::string warning = keeping.Station().TakeWarning(); !warning.empty()) {
        Warn(env, warning);
    }
    return status;
}

// When the row cannot be kept, the tracker's outcome turns into a FileError. The command's own
// result is quoted in the new message, taken from ResultText before the status is changed.
void KeepRecord(const CliEnvironment& env, TrackerOutcome& outcome) {
    if (env.record == nullptr) {
        return;
    }
    std::string error;
    if (!env.record->Keep(outcome.path, outcome.identity, outcome.status, ResultText(outcome),
                          outcome.ms, error)) {
        const std::string said = ResultText(outcome);
        outcome.status = static_cast<int>(ExitStatus::FileError);
        outcome.failure =
            "its row could not be kept in the record (" + error + "); the command itself: " + said;
    }
    // Station warnings go into this tracker's own err text, prefixed "quarnelctl: warning: ",
    // rather than straight to env.
    if (const std::string warning = env.record->Station().TakeWarning(); !warning.empty()) {
        outcome.err += Warning(warning);
    }
}

// Wraps a job so that its run is timed and its row kept. Without an active record, the job comes
// back unchanged. The lambda holds the RecordKeeping pointer, so it must run within RunRecorded's
// command.
TrackerJob Recorded(const CliEnvironment& env, const JobRules& rules, TrackerJob job) {
    RecordKeeping* keeping = env.record;
    if (keeping == nullptr) {
        return job;
    }
    return [keeping, rules, job = std::move(job)](DeviceRun& run, CliEnvironment& e) {
        // With identifyFirst, the tracker is identified before the job, so the row carries its
        // IMEI even when the job fails. A failed identify is reported, and no row is kept.
        if (rules.identifyFirst && !run.Identity()) {
            if (auto failure = run.Identify()) {
                return Report(e, *failure);
            }
        }
        // Without --device the command takes the first tracker found, as the window does.
        std::string path = run.Path().value_or("");
        // With no chosen path, the first path FindTrackerPaths returns is recorded. If none is
        // found, the path stays empty.
        if (path.empty()) {
            const std::vector<std::string> found = FindTrackerPaths(run.Side().Backend());
            path = found.empty() ? "" : found.front();
        }
        Clock& clock = run.Side().TimeSource();
        // TickMs is uint32_t, so the difference wraps correctly across a rollover. For example, a
        // start of 4294967290 and an end of 10 give 16 ms.
        const uint32_t start = clock.TickMs();
        TrackerOutcome outcome;
        outcome.status = job(run, e);
        outcome.ms = clock.TickMs() - start;
        // The failure text is taken from the environment's lastFailure only when the job failed.
        outcome.failure = outcome.status != 0 ? e.lastFailure : std::string();
        std::string error;
        if (!keeping->Keep(path, run.Identity(), outcome.status, ResultText(outcome), outcome.ms,
                           error)) {
            // Unlike KeepRecord, a row that cannot be kept is reported at once, and the FileError
            // status replaces the job's own status.
            return Report(
                e, {ExitStatus::FileError, "its row could not be kept in the record (" + error +
                                               "); the command itself: " + ResultText(outcome)});
        }
        return outcome.status;
    };
}

}  // namespace quarnel::cli
