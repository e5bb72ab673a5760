// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/fleet_run.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <sstream>
#include <thread>

#include "cli/outcome_json.h"
#include "cli/record_keeping.h"
#include "device/tracker_paths.h"
#include "form/control_ids.h"
#include "params/param_catalogue.h"

namespace quarnel::cli {

namespace {

// The lines of `text`, each without its line end.
std::vector<std::string> Lines(const std::string& text) {
    // getline drops each '\n'; a last line without one is still kept, a trailing "\n" adds no
    // empty line, and an empty text gives no lines.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string OrDash(const std::string& text) {
    return text.empty() ? "-" : text;
}

// Pads on the right only; the conditional keeps width - size from wrapping when the text is
// already as wide or wider, which returns it unchanged. Example: "abc" to width 5 gives "abc  ".
std::string Padded(std::string text, size_t width) {
    text.append(width > text.size() ? width - text.size() : 0, ' ');
    return text;
}

// "OK", "failed (6)", or for a tracker that only holds other values than a profile (diff)
// "differs (12)": that is no failure of the tracker.
std::string StatusWord(int status) {
    if (status == 0) {
        return "OK";
    }
    // Status 12 gives "differs (12)"; any other nonzero status, say 6, gives "failed (6)".
    const char* word = status == static_cast<int>(ExitStatus::ValuesDiffer) ? "differs" : "failed";
    return std::string(word) + " (" + std::to_string(status) + ")";
}

std::string Seconds(uint32_t ms) {
    char text[32];
    // Milliseconds as seconds with two decimals: 1234 gives "1.23 s".
    std::snprintf(text, sizeof text, "%.2f s", ms / 1000.0);
    return text;
}

}  // namespace

TrackerOutcome RunOne(TrackerSide& side, const std::string& path, const JobRules& rules,
                      const TrackerJob& job, const CliEnvironment& parent, FleetProgress* progress,
                      size_t slot) {
    // The worker's own streams keep parallel trackers' output from interleaving; RunOnAll prefixes
    // and prints them only after every worker has joined.
    std::ostringstream out;
    std::ostringstream err;
    CliEnvironment env{out, err};
    env.now = parent.now;
    env.worker = true;

    TrackerOutcome outcome;
    outcome.path = path;
    Clock& clock = side.TimeSource();
    // Timed on the tracker side's clock, so `ms` is the trackers' time; the unsigned subtraction
    // below still gives the right span if the tick count wraps.
    const uint32_t start = clock.TickMs();
    int status = 0;
    try {
        // Built inside the try so that an exception while opening the tracker also ends as an
        // Unexpected status for this tracker only.
        DeviceRun run(side, path);
        if (progress != nullptr) {
            // The expected count includes Identify's transactions when it runs first, so the
            // percentage reaches 100 only at the end of the whole job.
            const size_t expected =
                rules.commands + (rules.identifyFirst ? ReadTransactionCount() : 0);
            if (rules.progressBar == 0 && expected > 0) {
                // Counts written commands against the expected number, capped: 3 of 4 shows 75,
                // and a 5th written still shows 100.
                run.Watch().OnCommandWritten([progress, slot, expected](uint64_t written) {
                    progress->Show(slot, static_cast<int>(std::min<uint64_t>(written, expected) *
                                                          100 / expected));
                });
            } else if (rules.progressBar != 0) {
                const int bar = rules.progressBar;
                run.form.OnProgress([progress, slot, bar](int id, int position) {
                    // Only the bar the rules name moves this slot; position 0 is skipped.
                    if (id == bar && position > 0) {
                        progress->Show(slot, position);
                    }
                });
            }
        }
        std::optional<Failure> notIdentified;
        if (rules.identifyFirst) {
            notIdentified = run.Identify();
        }
        // A failed identification takes the job's place: the job never runs and that failure is
        // reported instead.
        status = notIdentified ? Report(env, *notIdentified) : job(run, env);
        // Copied out before the DeviceRun goes out of scope at the end of the try; after an
        // exception these stay empty.
        outcome.identity = run.Identity();
        outcome.commands = run.Outcomes();
        outcome.facts = run.facts;
    } catch (const std::exception& e) {
        status =
            Report(env, {ExitStatus::Unexpected, std::string("unexpected error: ") + e.what()});
    } catch (...) {
        status = Report(env, {ExitStatus::Unexpected, "unexpected error"});
    }
    outcome.ms = static_cast<uint32_t>(clock.TickMs() - start);
    outcome.status = status;
    outcome.out = out.str();
    outcome.err = err.str();
    if (status != 0) {
        // Report keeps each failure in lastFailure, so this is the line the summary shows.
        outcome.failure = env.lastFailure;
        // The failure's own line is the summary's; the rest of what was said stays.
        const std::string line = "quarnelctl: " + env.lastFailure + "\n";
        // Removed only when it is the very last thing written, so the failure appears once, in the
        // summary, while earlier warnings stay.
        if (outcome.err.ends_with(line)) {
            outcome.err.resize(outcome.err.size() - line.size());
        }
    }
    if (progress != nullptr) {
        progress->Done(slot, StatusWord(status), ResultText(outcome));
    }
    return outcome;
}

namespace {

// Each line of `text` on `stream`, after "PATH: ".
void Prefixed(std::ostream& stream, const std::string& path, const std::string& text) {
    for (const std::string& line : Lines(text)) {
        stream << path << ": " << line << "\n";
    }
}

int RunOnAll(const CommandLine& line, CliEnvironment& env, const JobRules& rules,
             const TrackerJob& job) {
    std::string error;
    // One side serves every tracker; if it cannot be opened there is nothing to run on, and that
    // is reported as a file error.
    std::unique_ptr<TrackerSide> side = env.openTracker(line.global, error);
    if (!side) {
        return Report(env, {ExitStatus::FileError, error});
    }
    const std::vector<std::string> paths = FindTrackerPaths(side->Backend());
    int status = 0;
    if (paths.empty()) {
        status = Report(env, {ExitStatus::NoTracker,
                              "USB CONNECT FAILURE: no tracker (USB 051a:511b) was found"});
    } else {
        std::vector<TrackerOutcome> outcomes;
        {
            // The progress display exists only while the workers run; it goes out of scope before
            // any tracker's output is written below.
            FleetProgress progress(env.err, env.errIsTerminal, paths, rules.progressBar != 0);
            outcomes = RunOnEach(*side, paths, rules, job, env, &progress);
        }
        size_t failed = 0;
        size_t differ = 0;
        for (const TrackerOutcome& o : outcomes) {
            // With --json each tracker is its line, and what it printed is in its fields.
            if (line.json) {
                env.out << TrackerJson(o) << "\n";
            } else {
                Prefixed(env.out, o.path, o.out);
            }
            Prefixed(env.err, o.path, o.err);
            const bool differs = o.status == static_cast<int>(ExitStatus::ValuesDiffer);
            differ += differs ? 1 : 0;
            // A tracker that only differs is not counted as failed. Example: 3 trackers, one
            // ending 6 and one 12, gives "1 of 3 trackers failed, 1 differ" with SomeFailed.
            failed += o.status != 0 && !differs ? 1 : 0;
        }
        const std::string of = " of " + std::to_string(outcomes.size()) + " trackers ";
        // Standard error is flushed before the summary goes to standard output, so the prefixed
        // details come first on a shared terminal.
        env.err << std::flush;
        if (!line.json) {
            PrintSummary(env.out, outcomes);
        }
        env.out << std::flush;
        // A write failure on standard output outranks the trackers' own results.
        if (!env.out) {
            status = Report(env, {ExitStatus::FileError, "cannot write to standard output"});
        } else if (failed > 0) {
            status =
                Report(env, {ExitStatus::SomeFailed,
                             std::to_string(failed) + of + "failed" +
                                 (differ > 0 ? ", " + std::to_string(differ) + " differ" : "")});
        } else if (differ > 0) {
            status = Report(env, {ExitStatus::ValuesDiffer,
                                  std::to_string(differ) + of + "differ from the profile"});
        }
    }
    // Finish runs even when no tracker was found; its failure is always reported but replaces only
    // a success.
    if (!side->Finish(error)) {
        const int fileStatus = Report(env, {ExitStatus::FileError, error});
        status = status == 0 ? fileStatus : status;
    }
    return status;
}

}  // namespace

std::vector<TrackerOutcome> RunOnEach(TrackerSide& side, const std::vector<std::string>& paths,
                                      const JobRules& rules, const TrackerJob& job,
                                      const CliEnvironment& env, FleetProgress* progress) {
    // Sized up front so each worker writes only its own index and the vector needs no lock.
    std::vector<TrackerOutcome> outcomes(paths.size());
    // Every worker takes its part in the trackers' time before any starts, so simulated
    // time cannot run ahead of one that has not started yet.
    std::vector<std::unique_ptr<TrackerSide::TimeShare>> shares;
    // All parts are taken here, before the first thread is created, not inside the workers.
    for (size_t i = 0; i < paths.size(); ++i) {
        shares.push_back(side.TakePart());
    }
    std::vector<std::thread> workers;
    for (size_t i = 0; i < paths.size(); ++i) {
        // The share moves into the worker and is released right after its RunOne, so a finished
        // tracker stops holding the shared time back; mutable is needed to reset the captured
        // pointer.
        workers.emplace_back([&, i, share = std::move(shares[i])]() mutable {
            outcomes[i] = RunOne(side, paths[i], rules, job, env, progress, i);
            share.reset();
        });
    }
    for (std::thread& w : workers) {
        w.join();
    }
    return outcomes;
}

std::vector<TrackerOutcome> IdentifyTrackers(TrackerSide& side,
                                             const std::vector<std::string>& paths,
                                             const CliEnvironment& env) {
    const TrackerJob identify = [](DeviceRun& run, CliEnvironment& workerEnv) {
        std::optional<Failure> failure = run.Identify();
        if (!failure) {
            return 0;
        }
        // For a tracker that cannot be opened, the line names what access was refused, taken from
        // the last command's outcome.
        if (failure->status == ExitStatus::CannotOpenTracker) {
            failure->message = "cannot be opened for " + run.LastOutcome()->refusedAccess +
                               " (permissions; see \"Using a tracker without root\" in "
                               "docs/quarnelctl.md)";
        }
        return Report(workerEnv, *failure);
    };
    // Default rules: no identify step of its own and no progress display.
    return RunOnEach(side, paths, JobRules{}, identify, env, nullptr);
}

std::vector<std::string> TrackerLines(const std::vector<TrackerOutcome>& outcomes) {
    size_t pathWidth = 0;
    size_t imeiWidth = 0;
    for (const TrackerOutcome& o : outcomes) {
        pathWidth = std::max(pathWidth, o.path.size());
        // Only trackers that read successfully size the IMEI column; the others show their failure
        // line in its place.
        if (o.status == 0 && o.identity) {
            imeiWidth = std::max(imeiWidth, OrDash(o.identity->imei).size());
        }
    }
    std::vector<std::string> lines;
    for (const TrackerOutcome& o : outcomes) {
        std::string line = Padded(o.path, pathWidth) + "  ";
        if (o.status == 0 && o.identity) {
            line +=
                Padded(OrDash(o.identity->imei), imeiWidth) + "  " + OrDash(o.identity->firmware);
        } else {
            line += o.failure;
        }
        lines.push_back(line);
    }
    return lines;
}

std::string ResultText(const TrackerOutcome& outcome) {
    if (outcome.status == 0) {
        return "OK";
    }
    return StatusWord(outcome.status) + ": " + outcome.failure;
}

void PrintSummary(std::ostream& out, const std::vector<TrackerOutcome>& outcomes) {
    struct Row {
        std::string tracker, imei, time, result;
    };
    // The header row takes part in the widths, so no column is narrower than its title.
    std::vector<Row> rows{{"TRACKER", "IMEI", "TIME", "RESULT"}};
    for (const TrackerOutcome& o : outcomes) {
        rows.push_back(
            {o.path, o.identity ? OrDash(o.identity->imei) : "-", Seconds(o.ms), ResultText(o)});
    }
    size_t tracker = 0;
    size_t imei = 0;
    size_t time = 0;
    for (const Row& r : rows) {
        tracker = std::max(tracker, r.tracker.size());
        imei = std::max(imei, r.imei.size());
        time = std::max(time, r.time.size());
    }
    for (const Row& r : rows) {
        // Tracker and IMEI are padded on the right, the time is right-aligned, and the result is
        // left unpadded at the end.
        out << Padded(r.tracker, tracker) << "  " << Padded(r.imei, imei) << "  "
            << std::string(time - r.time.size(), ' ') << r.time << "  " << r.result << "\n";
    }
}

namespace {

// One tracker's job with --json: what it prints is kept out of standard output, which gets
// the tracker's line instead.
int RunForJson(DeviceRun& run, CliEnvironment& env, const TrackerJob& job) {
    std::ostringstream said;
    // Only standard output is replaced; warnings and the failure's line still reach the real
    // standard error.
    CliEnvironment quiet{said, env.err};
    quiet.errIsTerminal = env.errIsTerminal;
    quiet.openTracker = env.openTracker;
    quiet.now = env.now;
    quiet.record = env.record;
    quiet.outbox = env.outbox;
    Clock& clock = run.Side().TimeSource();
    const uint32_t start = clock.TickMs();
    TrackerOutcome tracker;
    tracker.status = job(run, quiet);
    tracker.ms = static_cast<uint32_t>(clock.TickMs() - start);
    // Passed back so the caller's environment knows the failure the job reported.
    env.lastFailure = quiet.lastFailure;
    tracker.failure = tracker.status != 0 ? quiet.lastFailure : std::string();
    tracker.identity = run.Identity();
    tracker.commands = run.Outcomes();
    tracker.facts = run.facts;
    // Without --device the command took the first tracker found, as the window does.
    tracker.path = run.Path().value_or("");
    if (tracker.path.empty()) {
        const std::vector<std::string> found = FindTrackerPaths(run.Side().Backend());
        tracker.path = found.empty() ? "" : found.front();
    }
    env.out << TrackerJson(tracker) << "\n" << std::flush;
    return tracker.status;
}

}  // namespace

int RunOnTrackers(const CommandLine& line, CliEnvironment& env, const JobRules& rules,
                  const TrackerJob& command) {
    const TrackerJob job = Recorded(env, rules, command);
    if (line.choice.all) {
        return RunOnAll(line, env, rules, job);
    }
    int status = 0;
    std::unique_ptr<DeviceRun> run = StartDeviceRun(line, env, status, rules.changesTracker);
    if (!run) {
        // With --json even a run that never reached a tracker prints one line, with its status and
        // failure.
        if (line.json) {
            TrackerOutcome none;
            none.status = status;
            none.failure = env.lastFailure;
            env.out << TrackerJson(none) << "\n" << std::flush;
        }
        return status;
    }
    if (!line.json) {
        // End gets the job's status and returns it, or a file error if finishing an owned side
        // fails.
        return run->End(env, job(*run, env));
    }
    return run->End(env, RunForJson(*run, env, job));
}

}  // namespace quarnel::cli
