// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/device_run.h"

#include <algorithm>

#include "cli/fleet_run.h"
#include "form/control_ids.h"
#include "form/messages.h"
#include "form/outcome_table.h"
#include "form/utf8.h"
#include "params/param_commands.h"

namespace quarnel::cli {

namespace {

// The message for no tracker found when none was chosen by path, given by both FailureIn and
// FindImei.
constexpr std::string_view kNoTracker = "USB CONNECT FAILURE: no tracker (USB 051a:511b) was found";

// The backend a run talks through: the side's own, or a keyhole onto one path of it.
std::unique_ptr<OnePathBackend> Keyhole(TrackerSide& side, const std::optional<std::string>& path) {
    // With no path this returns nullptr, and the run talks through the side's backend directly.
    if (!path) {
        return nullptr;
    }
    return std::make_unique<OnePathBackend>(side.Backend(), *path);
}

}  // namespace

// m_onePath is built from m_path and m_watch from m_onePath, so the members rely on being
// initialised in this order. The watch follows the keyhole when a path was chosen, else the whole
// backend.
DeviceRun::DeviceRun(TrackerSide& side, std::optional<std::string> path)
    : m_side(side),
      m_path(std::move(path)),
      m_onePath(Keyhole(side, m_path)),
      m_watch(m_onePath ? static_cast<HidBackend&>(*m_onePath) : side.Backend()) {}

// In the owning form, m_owned takes the side before m_side binds to it, and End() later finishes
// it.
DeviceRun::DeviceRun(std::unique_ptr<TrackerSide> side, std::optional<std::string> path)
    : m_owned(std::move(side)),
      m_side(*m_owned),
      m_path(std::move(path)),
      m_onePath(Keyhole(m_side, m_path)),
      m_watch(m_onePath ? static_cast<HidBackend&>(*m_onePath) : m_side.Backend()) {}

// A connect failure the UI reported comes first, then the watch's trouble. ownWords, when given,
// replaces the watch's description for a tracker that stopped answering, while CannotOpen always
// uses the watch's own description.
std::optional<Failure> DeviceRun::FailureIn(const CliUi& services, const std::u16string* ownWords) {
    if (services.Said(msg::kUsbConnectFailure)) {
        // With a chosen path, the failure means that tracker was unplugged, not that none exists.
        if (m_path) {
            return Failure{ExitStatus::NoTracker,
                           "USB CONNECT FAILURE: the tracker at " + *m_path + " is gone"};
        }
        return Failure{ExitStatus::NoTracker, std::string(kNoTracker)};
    }
    switch (m_watch.Check()) {
        case AnswerWatch::Trouble::None:
            break;
        case AnswerWatch::Trouble::CannotOpen:
            return Failure{ExitStatus::CannotOpenTracker,
                           m_watch.Description() +
                               "; to use it without root, install the udev rule (see "
                               "docs/quarnelctl.md)"};
        case AnswerWatch::Trouble::NotAnswering:
            return Failure{ExitStatus::StoppedAnswering,
                           "the tracker stopped answering: " +
                               (ownWords != nullptr ? Utf8(*ownWords) : m_watch.Description())};
    }
    return std::nullopt;
}

std::optional<Failure> DeviceRun::OutcomeFailure(const CommandOutcome& outcome) {
    // Every outcome is kept in m_outcomes, successes included, before it is judged.
    m_outcomes.push_back(outcome);
    if (outcome.Succeeded()) {
        return std::nullopt;
    }
    // The status comes from ExitStatusOf and the message from OutcomeWords; the branches below
    // change only the message.
    Failure failure{static_cast<ExitStatus>(ExitStatusOf(outcome)), OutcomeWords(outcome)};
    if (outcome.ending == Ending::NoTracker && m_path) {
        // The tracker was chosen by its path a moment before: it has been unplugged since.
        failure.message = "USB CONNECT FAILURE: the tracker at " + *m_path + " is gone";
    } else if (outcome.ending == Ending::CannotOpen) {
        failure.message +=
            "; to use it without root, install the udev rule (see docs/quarnelctl.md)";
    }
    return failure;
}

std::optional<Failure> DeviceRun::TrackerFailure(const std::u16string* ownWords) {
    return FailureIn(ui, ownWords);
}

// Reads into the run's own form and params, and takes the identity from that form only when the
// read succeeded.
std::optional<Failure> DeviceRun::ReadConfiguration() {
    CommandContext ctx = Context();
    if (auto failure = OutcomeFailure(GetParameter(ctx, params))) {
        return failure;
    }
    NoteIdentity(form);
    return std::nullopt;
}

// Uses a throwaway form, UI and parameter state over Link(), so only the identity survives and
// run.form, ui and params are left as they were.
std::optional<Failure> DeviceRun::Identify() {
    HeadlessForm window;
    CliUi services;
    ParamState fields;
    CommandContext ctx{Link(), window, services};
    if (auto failure = OutcomeFailure(GetParameter(ctx, fields))) {
        return failure;
    }
    NoteIdentity(window);
    return std::nullopt;
}

void DeviceRun::NoteIdentity(FormAccess& window) {
    // Each call replaces the identity, so the latest successful read wins.
    m_identity = TrackerIdentity{Utf8(window.GetText(ctl::ImeiDisplay)),
                                 Utf8(window.GetText(ctl::VersionEdit))};
}

std::optional<Failure> DeviceRun::Unexpected(const CliUi& services,
                                             std::initializer_list<std::u16string_view> expected) {
    // Unlisted messages come first, then every error box whether expected or not, joined by "; ".
    // For example, with expected {A}, messages A and B and error box C give "B; C". With no text
    // the result is nullopt.
    std::string text;
    for (const std::u16string& m : services.Messages()) {
        if (std::find(expected.begin(), expected.end(), m) == expected.end()) {
            text += (text.empty() ? "" : "; ") + Utf8(m);
        }
    }
    for (const std::u16string& m : services.ErrorBoxes()) {
        text += (text.empty() ? "" : "; ") + Utf8(m);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    return Failure{ExitStatus::Unexpected, text};
}

std::optional<Failure> DeviceRun::UnexpectedMessages(
    std::initializer_list<std::u16string_view> expected) {
    return Unexpected(ui, expected);
}

int DeviceRun::End(CliEnvironment& env, int status) {
    std::string error;
    // Only an owned side is finished. A Finish error is reported as FileError, but an earlier
    // failure keeps its status: a status of 0 becomes FileError's status, while a nonzero status
    // stays.
    if (m_owned && !m_owned->Finish(error)) {
        const int fileStatus = Report(env, {ExitStatus::FileError, error});
        return status == 0 ? fileStatus : status;
    }
    return status;
}

namespace {

// The tracker --device names: it must be attached, and a tracker.
std::optional<Failure> CheckDevice(TrackerSide& side, const std::string& path) {
    // A path among the attached trackers passes. Otherwise a device that is not a tracker and a
    // path with nothing attached get different messages, both NoTracker.
    const std::vector<std::string> trackers = FindTrackerPaths(side.Backend());
    if (std::find(trackers.begin(), trackers.end(), path) != trackers.end()) {
        return std::nullopt;
    }
    if (IsForeignDevice(side.Backend(), path)) {
        return Failure{ExitStatus::NoTracker, path + " is not a tracker (USB 051a:511b)"};
    }
    return Failure{ExitStatus::NoTracker, "no tracker is attached at " + path};
}

// Each tracker's line on standard error, as list prints it.
void ListOnError(CliEnvironment& env, const std::vector<TrackerOutcome>& outcomes) {
    for (const std::string& line : TrackerLines(outcomes)) {
        env.err << line << "\n";
    }
    env.err << std::flush;
}

// The tracker whose IMEI --imei names, read from each attached tracker.
std::optional<Failure> FindImei(TrackerSide& side, CliEnvironment& env, const std::string& imei,
                                std::string& path) {
    const std::vector<std::string> trackers = FindTrackerPaths(side.Backend());
    if (trackers.empty()) {
        return Failure{ExitStatus::NoTracker, std::string(kNoTracker)};
    }
    // Every attached tracker is read, and only those read successfully with an identity can match.
    const std::vector<TrackerOutcome> outcomes = IdentifyTrackers(side, trackers, env);
    std::vector<std::string> matches;
    for (const TrackerOutcome& o : outcomes) {
        if (o.status == 0 && o.identity && o.identity->imei == imei) {
            matches.push_back(o.path);
        }
    }
    // Exactly one match chooses the path. Zero or several matches first list every tracker on
    // standard error, so the user can see the IMEIs and paths.
    if (matches.size() == 1) {
        path = matches.front();
        return std::nullopt;
    }
    ListOnError(env, outcomes);
    if (matches.empty()) {
        return Failure{ExitStatus::NoTracker, "no attached tracker has the IMEI " + imei};
    }
    return Failure{ExitStatus::ChooseTracker, std::to_string(matches.size()) +
                                                  " trackers have the IMEI " + imei +
                                                  "; choose one with --device PATH"};
}

}  // namespace

std::unique_ptr<DeviceRun> StartDeviceRun(const CommandLine& line, CliEnvironment& env, int& status,
                                          bool changesTracker) {
    std::string error;
    // A side that cannot be opened is a FileError, not a missing tracker.
    std::unique_ptr<TrackerSide> side = env.openTracker(line.global, error);
    if (!side) {
        status = Report(env, {ExitStatus::FileError, error});
        return nullptr;
    }
    std::optional<std::string> path;
    std::optional<Failure> failure;
    if (line.choice.device) {
        failure = CheckDevice(*side, *line.choice.device);
        path = line.choice.device;
    } else if (line.choice.imei) {
        std::string found;
        failure = FindImei(*side, env, *line.choice.imei, found);
        path = found;
    } else {
        // No choice: the window's rule, the first tracker found. With several attached a
        // command that changes a tracker must not guess which.
        const std::vector<std::string> trackers = FindTrackerPaths(side->Backend());
        // Example: with two trackers attached and no choice, a command that changes a tracker ends
        // with ChooseTracker after listing both. A reading command warns and uses the first, with
        // path left empty so the run uses the whole backend.
        if (trackers.size() > 1 && changesTracker) {
            ListOnError(env, IdentifyTrackers(*side, trackers, env));
            failure = Failure{ExitStatus::ChooseTracker,
                              std::to_string(trackers.size()) +
                                  " trackers are attached; choose one with --device PATH or "
                                  "--imei IMEI, or all of them with --all"};
        } else if (trackers.size() > 1) {
            Warn(env, std::to_string(trackers.size()) +
                          " trackers are attached; reading the first one found, " +
                          trackers.front() + " (choose one with --device or --imei)");
        }
    }
    if (failure) {
        status = Report(env, *failure);
        return nullptr;
    }
    // status is set to 0 on success as well, so callers can rely on it either way.
    status = 0;
    return std::make_unique<DeviceRun>(std::move(side), std::move(path));
}

// Every failure is printed with the quarnelctl prefix and its message is kept in env.lastFailure,
// which RunSet's report row repeats. The return value is the status as an int.
int Report(CliEnvironment& env, const Failure& failure) {
    env.err << "quarnelctl: " << failure.message << "\n" << std::flush;
    env.lastFailure = failure.message;
    return static_cast<int>(failure.status);
}

void Warn(CliEnvironment& env, std::string_view message) {
    // Warnings share the prefix but touch neither lastFailure nor any status.
    env.err << "quarnelctl: warning: " << message << "\n" << std::flush;
}

std::string Utf8(std::u16string_view text) {
    return EncodeUtf8(text);
}

}  // namespace quarnel::cli
