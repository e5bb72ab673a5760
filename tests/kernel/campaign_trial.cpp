// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "kernel/campaign_trial.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>

#include "cli/cli_rig.h"
#include "firmware/image_check.h"
#include "firmware/md5.h"
#include "kernel/campaign_leftovers.h"
#include "kernel/program_run.h"
#include "profile/profile_check.h"
#include "sim/sim_fleet.h"
#include "support/text_lines.h"

namespace quarnel::test {

namespace {

namespace fs = std::filesystem;
using SteadyTime = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Four trackers, numbered 0 to 3. Prepare keeps one expected after-set state per number in
// m_afterSet, so m_afterSet[i] exists for every tracker RunSetAll starts.
constexpr size_t kTrackers = 4;  // set --all: one on each of dummy_hcd's controllers

// Names the device controller for tracker `index`: index 2 gives "dummy_udc.2". After a kill, the
// same name goes to RemoveLeftGadget, so it must match the name the tracker was started on.
std::string Udc(size_t index) {
    return "dummy_udc." + std::to_string(index);
}

// Each tracker starts from the demonstration state, with item {0, 0} replaced by the bytes of its
// own IMEI. RunSetAll finds each summary row by that IMEI. Replay starts from StateOf(index)
// again, so this must give the same state every time it is called.
sim::SimState StateOf(size_t index) {
    sim::SimState state = sim::DemoState();
    const std::string imei = sim::DemoImei(index);
    state.items[{0, 0}] = std::vector<uint8_t>(imei.begin(), imei.end());
    return state;
}

// What the tracker is told to do in its state file; the kill is done from outside.
enum class Injected { Unplug, UnplugAndReplug, NoReplyFrom, LateFrom, NotTakenFrom, Nothing };

// `at` is the report number from which, or after which, the fault acts. Its meaning follows the
// SimFaults field that Apply sets. The default, Nothing at 0, injects nothing.
struct Fault {
    Injected kind = Injected::Nothing;
    uint64_t at = 0;
    // With NoReplyFrom: unplugged after that report as well (its answer lost on the bus).
    bool thenUnplug = false;
};

// Turns one Fault into SimFaults fields. An unplug is a counter (unplugAfter). No-reply, late and
// not-taken faults are rules that act from report `at` on. The trial supplies the replug pause and
// the lateness, so the model and the real tracker get the same times.
void Apply(const Fault& f, const Trial& t, sim::SimFaults& faults) {
    // Every rule this function pushes starts at the same report f.at; only its kind, and for
    // LateReply its delay and count, differ.
    auto rule = [&](sim::FaultKind kind) {
        sim::FaultRule r;
        r.kind = kind;
        r.from = f.at;
        return r;
    };
    switch (f.kind) {
        case Injected::Unplug:
            faults.unplugAfter = static_cast<int64_t>(f.at);
            break;
        case Injected::UnplugAndReplug:
            faults.unplugAfter = static_cast<int64_t>(f.at);
            faults.replugAfterMs = t.replugMs;
            break;
        case Injected::NoReplyFrom:
            faults.rules.push_back(rule(sim::FaultKind::NoReply));
            // The answer to report `at` is dropped and the tracker is then unplugged. This models
            // an unplug that comes before the host has read the last answer.
            if (f.thenUnplug) {
                faults.unplugAfter = static_cast<int64_t>(f.at);
                // Only a Replug trial comes back, so the replug pause is added only then; an
                // Unplug trial stays out.
                if (t.fault == CampaignFault::Replug) {
                    faults.replugAfterMs = t.replugMs;
                }
            }
            break;
        case Injected::LateFrom: {
            sim::FaultRule r = rule(sim::FaultKind::LateReply);
            r.delayMs = t.lateMs;
            // With count 1, only the answer to report `moment` is late. Without a count, every
            // answer from `moment` on is late.
            if (t.lateOnce) {
                r.count = 1;
            }
            faults.rules.push_back(r);
            break;
        }
        case Injected::NotTakenFrom:
            faults.rules.push_back(rule(sim::FaultKind::WriteNotAccepted));
            break;
        case Injected::Nothing:
            break;
    }
}

// What the real tracker is given: the trial's fault, but a kill, which comes from outside.
Fault RealFault(const Trial& t) {
    // Each fault except a kill maps one to one onto an injected fault at t.moment.
    switch (t.fault) {
        case CampaignFault::Unplug:
            return {Injected::Unplug, t.moment};
        case CampaignFault::Replug:
            return {Injected::UnplugAndReplug, t.moment};
        case CampaignFault::Silent:
            return {Injected::NoReplyFrom, t.moment};
        case CampaignFault::Late:
            return {Injected::LateFrom, t.moment};
        // A kill leaves the state file without faults: the Killer thread sends the kill from
        // outside.
        case CampaignFault::Killed:
            return {};
    }
    // Reached only for a value outside the enum; it injects nothing.
    return {};
}

// The faults on the in-process tracker whose ends the real run may match. A real bus
// races: the unplug can come before the host has read the last answer, and a killed
// program may or may not have sent the answer to the last report it took; after the kill
// the host's next report is taken by the kernel or not at all. `taken` is how many reports
// the killed program took.
std::vector<Fault> ModelFaults(const Trial& t, uint64_t taken) {
    // The candidates are tried in order, and the first whose run matches the real one wins. Unplug
    // at k = 5 gives {Unplug 5}, {NoReply from 5 then unplug}, {Unplug 4}. A kill after taken = 3
    // gives NoReply from 4, NoReply from 3, and NotTaken from 4. With taken = 0, all three act
    // from report 1, because std::max keeps the report number at 1 or above.
    const uint64_t k = t.moment;
    switch (t.fault) {
        case CampaignFault::Unplug:
        case CampaignFault::Replug: {
            const Injected unplug =
                t.fault == CampaignFault::Unplug ? Injected::Unplug : Injected::UnplugAndReplug;
            std::vector<Fault> faults = {{unplug, k}, {Injected::NoReplyFrom, k, true}};
            // The k - 1 case exists only when k > 1, so no fault is set at report 0.
            if (k > 1) {
                faults.push_back({unplug, k - 1});
            }
            return faults;
        }
        case CampaignFault::Silent:
            return {{Injected::NoReplyFrom, k}};
        case CampaignFault::Late:
            return {{Injected::LateFrom, k}};
        case CampaignFault::Killed:
            return {{Injected::NoReplyFrom, taken + 1},
                    {Injected::NoReplyFrom, std::max<uint64_t>(taken, 1)},
                    {Injected::NotTakenFrom, taken + 1}};
    }
    return {};
}

// Reads the whole file as bytes. If the file cannot be opened, the stream reads nothing and the
// result is empty. Callers rely on this: a missing output file counts as empty.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The command reports of a transcript file, as its lines show them.
std::vector<std::string> CommandLines(const std::string& transcript) {
    std::vector<std::string> commands;
    for (const std::string& line : Lines(transcript)) {
        if (line.rfind("> ", 0) == 0) {
            commands.push_back(line);
        }
    }
    return commands;
}

// The tracker as the reports it took leave it: the transcript replayed on the model, from
// the state it started with (faults change answers, never what is stored).
struct Replayed {
    sim::SimState state;
    sim::FirmwareStatus::Result firmware = sim::FirmwareStatus::Idle;
};

// Replays the reports on a fault-free model, so the stored state reflects only what was sent. Each
// line is read as hex pairs from index 2: "> 0A1B" gives bytes 0x0A and 0x1B. The i + 1 < size
// test drops a trailing odd character. A pair that is not hex makes std::stoi throw. The clock
// moves on 2000 µs (2 ms) per report.
Replayed Replay(sim::SimState start, const std::vector<std::string>& commands) {
    start.faults = {};
    sim::SimTracker tracker(std::move(start));
    uint64_t timeUs = 0;
    for (const std::string& line : commands) {
        std::vector<uint8_t> report;
        for (size_t i = 2; i + 1 < line.size(); i += 2) {
            report.push_back(static_cast<uint8_t>(std::stoi(line.substr(i, 2), nullptr, 16)));
        }
        tracker.Take(report.data(), report.size(), timeUs += 2000);
    }
    return {tracker.State(), tracker.Firmware().result};
}

// Compares only items and phone lists. The log, the firmware status and the faults are not part of
// the configuration, and callers check the log separately where it matters.
bool SameConfiguration(const sim::SimState& a, const sim::SimState& b) {
    return a.items == b.items && a.phoneLists == b.phoneLists;
}

// Watches a tracker's transcript and kills its program once it has taken `moment` reports.
class Killer {
public:
    // The thread starts in the constructor body, after every member has been initialized, so Watch
    // never sees a half-built object.
    Killer(UsbTrackerProcess& tracker, fs::path transcript, uint64_t moment)
        : m_tracker(tracker), m_transcript(std::move(transcript)), m_moment(moment) {
        m_thread = std::thread([this] { Watch(); });
    }
    // Finish may run twice, once by the caller and once here. The second time, the thread is no
    // longer joinable, so it is not joined again.
    ~Killer() { Finish(); }

    // Kills the program now if the moment has not come (the command ended first); joins.
    void Finish() {
        // The flag is set before the join so that Watch leaves its loop; without it, the join
        // would wait for a moment that may never come.
        m_done = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        // Kills the program if it is still running, whether or not the moment was reached, so the
        // gadget is always left unserved, as after a kill.
        if (m_tracker.Running()) {
            m_tracker.Kill();
        }
    }

private:
    void Watch() {
        std::ifstream in;
        std::string partial;
        uint64_t commands = 0;
        while (!m_done) {
            // The tracker creates its transcript only after it has started, so opening is retried
            // on each pass until the file exists.
            if (!in.is_open()) {
                in.open(m_transcript, std::ios::binary);
            }
            if (in.is_open()) {
                // Clears the end-of-file flag left by the last pass, so reading goes on from the
                // same position as the file grows.
                in.clear();
                char buffer[8192];
                // A short final read makes read() false but leaves gcount() > 0, and that last
                // chunk is still appended.
                while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
                    partial.append(buffer, static_cast<size_t>(in.gcount()));
                }
                size_t end;
                // Counts only complete lines. A line still being written stays in `partial` until
                // its newline arrives, so it is neither counted early nor split into two.
                while ((end = partial.find('\n')) != std::string::npos) {
                    commands += partial.rfind("> ", 0) == 0 ? 1 : 0;
                    partial.erase(0, end + 1);
                }
                // With moment 3, the kill comes as soon as the third "> " line is seen. That is,
                // after the program has taken its third report.
                if (commands >= m_moment) {
                    m_tracker.Kill();
                    return;
                }
            }
            // Polls every 0.5 ms, which keeps the delay between the moment and the kill short.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    UsbTrackerProcess& m_tracker;
    fs::path m_transcript;
    uint64_t m_moment;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// What a run shows the user, made comparable: status, output, and each file's bytes.
struct Seen {
    int status = -1;
    std::string out;
    std::string err;
    std::vector<std::string> files;
    // The defaulted equality compares status, both outputs and every file byte for byte.
    bool operator==(const Seen&) const = default;
};

// Files are shown only by their size, so a failure message stays short even for large logs.
std::string Show(const Seen& s) {
    std::string text =
        "status " + std::to_string(s.status) + "\n  out: " + s.out + "\n  err: " + s.err;
    for (const std::string& f : s.files) {
        text += "\n  file of " + std::to_string(f.size()) + " bytes";
    }
    return text;
}

}  // namespace

// `trial` is a reference, so a Context must not outlive the Trial given to Run. The trial passes
// when `end.problems` is still empty at the end.
struct Campaign::Context {
    const Trial& trial;
    fs::path dir;
    TrialEnd end;
    void Problem(std::string text) { end.problems.push_back(std::move(text)); }
    std::string File(const std::string& name) const { return (dir / name).string(); }
};

Campaign::Campaign(fs::path root) : m_root(std::move(root)) {}

// Builds everything the trials share: the firmware and its digest, the profile, the expected
// states after set and after default, and each command's report count without a fault. Run needs
// these, so Prepare must succeed first.
bool Campaign::Prepare(std::string& error) {
    std::error_code ec;
    fs::create_directories(m_root / "in", ec);
    std::string image;
    // A fixed 60000-byte image: byte i is (7i + i/256) & 0xFF, so for i = 300 it is (2100 + 1) &
    // 0xFF = 53.
    for (size_t i = 0; i < 60000; ++i) {
        image.push_back(static_cast<char>((i * 7 + i / 256) & 0xFF));
    }
    // The digest line uses the md5sum layout: the digest, two spaces, then the file name.
    const std::string digest =
        DigestText(Md5::Of(reinterpret_cast<const uint8_t*>(image.data()), image.size())) +
        "  fw.bin\n";
    std::ofstream(m_root / "in/fw.bin", std::ios::binary) << image;
    std::ofstream(m_root / "in/fw.md5", std::ios::binary) << digest;

    // A profile read from a tracker on factory settings: writing it changes every value the
    // demonstration tracker holds.
    CliRig factory(sim::FactoryState());
    const std::string profile = (m_root / "in/profile.ini").string();
    // If the profile cannot be read from the factory tracker, nothing the trials compare against
    // can be built, so Prepare fails.
    if (factory.Run({"get", "-o", profile}).status != 0) {
        error = "cannot make the profile";
        return false;
    }
    m_profile = ReadAll(profile);
    for (size_t i = 0; i < kTrackers; ++i) {
        CliRig rig(StateOf(i));
        if (rig.Run({"set", profile}).status != 0) {
            error = "the profile does not go into the in-process tracker";
            return false;
        }
        // The state after set is kept per tracker, because each tracker starts with its own IMEI.
        m_afterSet.push_back(rig.tracker.State());
    }
    CliRig reset(StateOf(0));
    // The status of this run is not checked; only the state it leaves is kept.
    reset.Run({"default"});
    m_afterDefault = reset.tracker.State();

    const fs::path scratch = m_root / "count";
    fs::create_directories(scratch, ec);
    // The order must follow CampaignCommand from Get to Update, because m_counts.of[i] is indexed
    // by i.
    const std::vector<std::string> args[] = {
        {"get", "-o", (scratch / "p.ini").string()},
        {"set", profile},
        {"default"},
        {"log", (scratch / "l.csv").string()},
        {"log", (scratch / "l.gpx").string()},
        {"log", (scratch / "l.kml").string()},
        {"log", (scratch / "l.html").string()},
        {"erase"},
        {"update", (m_root / "in/fw.bin").string(), (m_root / "in/fw.md5").string()},
    };
    for (size_t i = 0; i < std::size(args); ++i) {
        CliRig rig(StateOf(0));
        if (rig.Run(args[i]).status != 0) {
            error = "command " + std::to_string(i) + " fails on the in-process tracker";
            return false;
        }
        // The number of payloads sent to a fault-free tracker is the `reports` count that
        // PlanTrial uses to place a fault's moment.
        m_counts.of[i] = rig.SentPayloads().size();
    }
    // Every tracker of set --all is written as set writes one; the station reads the
    // tracker (as info does) and then writes it.
    CliRig info(StateOf(0));
    info.Run({"info"});
    // SetAll writes each tracker as set does; the station sends info's reports and then set's.
    m_counts.of[static_cast<int>(CampaignCommand::SetAll)] =
        m_counts.of[static_cast<int>(CampaignCommand::Set)];
    m_counts.of[static_cast<int>(CampaignCommand::Station)] =
        info.SentPayloads().size() + m_counts.of[static_cast<int>(CampaignCommand::Set)];
    fs::remove_all(scratch, ec);
    return true;
}

TrialEnd Campaign::Run(const Trial& trial) {
    // Each trial has its own folder named by its number. The folder is emptied first, so a trial
    // that is run again does not see files from an earlier run.
    Context c{trial, m_root / ("trial-" + std::to_string(trial.number)), {}};
    std::error_code ec;
    fs::remove_all(c.dir, ec);
    fs::create_directories(c.dir / "real", ec);
    fs::create_directories(c.dir / "sim", ec);
    switch (trial.command) {
        case CampaignCommand::SetAll:
            RunSetAll(c);
            break;
        case CampaignCommand::Station:
            RunStation(c);
            break;
        default:
            RunOneTracker(c);
            break;
    }
    // Leftovers are checked after every trial and then cleared, so the next trial does not inherit
    // them or report them a second time.
    const std::vector<std::string> left = Leftovers();
    for (const std::string& what : left) {
        c.Problem("left behind: " + what);
    }
    if (!left.empty()) {
        ClearLeftovers();
    }
    // The trial's folder is kept only when something went wrong, for inspection.
    if (c.end.problems.empty()) {
        fs::remove_all(c.dir, ec);
    }
    return c.end;
}

// Runs the command against the real tracker program, with the fault put in its state file or done
// by a Killer. It then reruns the command in-process with each candidate model fault and requires
// one of them to end the same way. Finally it checks the time taken, the files written, what was
// reported done, and the tracker's saved state.
void Campaign::RunOneTracker(Context& c) {
    const Trial& t = c.trial;
    std::vector<std::string> args;
    std::string file;  // the file the command writes, in its run's folder
    switch (t.command) {
        case CampaignCommand::Get:
            file = "profile.ini";
            args = {"get", "-o", "@" + file};
            break;
        case CampaignCommand::Set:
            args = {"set", "@in/profile.ini"};
            break;
        case CampaignCommand::Default:
            args = {"default"};
            break;
        case CampaignCommand::LogCsv:
        case CampaignCommand::LogGpx:
        case CampaignCommand::LogKml:
        case CampaignCommand::LogHtml: {
            // The extension is picked by the command's distance from LogCsv: LogKml - LogCsv = 2
            // gives "kml". This relies on the four log commands staying in this order.
            static const char* const kExtensions[] = {"csv", "gpx", "kml", "html"};
            file = std::string("log.") + kExtensions[static_cast<int>(t.command) -
                                                     static_cast<int>(CampaignCommand::LogCsv)];
            args = {"log", "@" + file};
            break;
        }
        case CampaignCommand::Erase:
            args = {"erase"};
            break;
        case CampaignCommand::Update:
            args = {"update", "@in/fw.bin", "@in/fw.md5"};
            break;
        // SetAll and Station have their own runners and never come here.
        default:
            return;
    }
    // Resolves the placeholders for one run folder. "@in/fw.bin" becomes m_root/in/fw.bin.
    // "@log.gpx" in "real" becomes <trial dir>/real/log.gpx. Any other argument is passed as it
    // is.
    auto argsIn = [&](const std::string& folder) {
        std::vector<std::string> out;
        for (const std::string& arg : args) {
            if (arg.rfind("@in/", 0) == 0) {
                out.push_back((m_root / "in" / arg.substr(4)).string());
            } else if (arg.rfind("@", 0) == 0) {
                out.push_back(c.File(folder + "/" + arg.substr(1)));
            } else {
                out.push_back(arg);
            }
        }
        return out;
    };
    const std::string old = "; an older profile, kept unless a whole new one replaces it\n";
    // The old profile goes into both folders, so the real run and the model start from the same
    // file.
    if (t.command == CampaignCommand::Get && t.oldFile) {
        for (const char* folder : {"real", "sim"}) {
            std::ofstream(c.File(std::string(folder) + "/" + file), std::ios::binary) << old;
        }
    }

    // The real run.
    sim::SimState state = StateOf(0);
    // state.json is what the tracker starts from; saved.json is where it saves. Both start equal,
    // and savedBefore keeps that content so that, after a kill, saved.json can be shown unchanged.
    Apply(RealFault(t), t, state.faults);
    std::string error;
    const std::string statePath = c.File("real/state.json");
    const std::string savedPath = c.File("real/saved.json");
    const std::string transcriptPath = c.File("real/transcript.txt");
    if (!sim::SaveSimState(statePath, state, error) ||
        !sim::SaveSimState(savedPath, state, error)) {
        c.Problem(error);
        return;
    }
    const std::string savedBefore = ReadAll(savedPath);
    UsbTrackerProcess tracker(USB_TRACKER_PATH, c.dir / "real");
    if (!tracker.Start({Udc(0), statePath, transcriptPath, savedPath}, error)) {
        c.Problem("the tracker did not start: " + error);
        return;
    }
    // The Killer starts before quarnelctl does, so it can see the very first report.
    std::unique_ptr<Killer> killer;
    if (t.fault == CampaignFault::Killed) {
        killer = std::make_unique<Killer>(tracker, transcriptPath, t.moment);
    }
    std::vector<std::string> argv = argsIn("real");
    argv.insert(argv.begin(), QUARNELCTL_PATH);
    const ProgramRun run = RunProgram(argv, c.dir / "real", std::chrono::seconds(400));
    c.end.took = run.took;
    c.end.outcome = "status " + std::to_string(run.status);
    // A signal means quarnelctl ended by a signal instead of returning.
    if (run.signal != 0) {
        c.Problem("quarnelctl did not end by itself: " + CrashReport(run, QUARNELCTL_PATH, c.dir));
    }
    // A killed tracker leaves its gadget bound, so it is removed here. Otherwise the next trial on
    // dummy_udc.0 would find it in place.
    if (killer) {
        killer->Finish();
        if (!RemoveLeftGadget(Udc(0), error)) {
            c.Problem("the killed tracker's gadget cannot be removed: " + error);
        }
    } else if (const int stopped = tracker.Stop(); stopped != 0) {
        c.Problem("quarnel-usb-tracker ended with status " + std::to_string(stopped) + ": " +
                  tracker.Output());
    }
    // The tracker is stopped first, so its transcript is complete. After a run that timed out
    // there is nothing reliable left to compare.
    if (!run.ended) {
        c.Problem("quarnelctl was still running after " + std::to_string(run.took.count()) +
                  " ms, and was killed");
        return;
    }
    const std::vector<std::string> realCommands = CommandLines(ReadAll(transcriptPath));

    Seen real{run.status,
              ComparableOutput(run.out, c.File("real")),
              ComparableOutput(run.err, c.File("real")),
              {}};
    if (!file.empty()) {
        real.files.push_back(ReadAll(c.File("real/" + file)));
    }

    // The same command, with each fault the real run may match, in-process. A profile
    // records when it was read, and the in-process clock is fixed: that line is left out.
    auto comparable = [&](Seen seen) {
        if (t.command == CampaignCommand::Get) {
            for (std::string& bytes : seen.files) {
                bytes = WithoutReadTime(bytes);
            }
        }
        return seen;
    };
    std::optional<Seen> matched;
    std::vector<std::string> modelCommands;
    uint64_t virtualMs = 0;
    std::string tried;
    for (const Fault& f : ModelFaults(t, realCommands.size())) {
        std::error_code ec;
        // The sim folder is rebuilt for each candidate, so a file written under one candidate
        // cannot make the next one look like a match.
        fs::remove_all(c.dir / "sim", ec);
        fs::create_directories(c.dir / "sim", ec);
        if (t.command == CampaignCommand::Get && t.oldFile) {
            std::ofstream(c.File("sim/" + file), std::ios::binary) << old;
        }
        sim::SimState modelState = StateOf(0);
        Apply(f, t, modelState.faults);
        CliRig rig(modelState);
        const CliRig::Result r = rig.Run(argsIn("sim"));
        Seen model{r.status,
                   ComparableOutput(r.out, c.File("sim")),
                   ComparableOutput(r.err, c.File("sim")),
                   {}};
        if (!file.empty()) {
            model.files.push_back(ReadAll(c.File("sim/" + file)));
        }
        // The longest simulated time of every candidate tried, not only of the one that matched,
        // sets the time bound.
        virtualMs = std::max<uint64_t>(virtualMs, rig.clock.NowUs() / 1000);
        // The first candidate that ends the same way as the real run is kept. Only its reports to
        // the tracker ('>') are collected for the comparison of reports.
        if (comparable(real) == comparable(model)) {
            matched = model;
            for (const sim::TranscriptEntry& entry : rig.tracker.Transcript()) {
                if (entry.direction == '>') {
                    modelCommands.push_back(sim::TranscriptLine(entry));
                }
            }
            break;
        }
        tried +=
            "\n  the model with the fault at report " + std::to_string(f.at) + ": " + Show(model);
    }
    if (!matched) {
        c.Problem("ends otherwise than the in-process tracker:\n  real: " + Show(real) + tried);
    } else {
        // The same reports on the wire, but for the one or two a race on the bus adds or
        // takes away at the fault.
        const auto& shorter = std::min(realCommands, modelCommands,
                                       [](auto& x, auto& y) { return x.size() < y.size(); });
        const auto& longer = &shorter == &realCommands ? modelCommands : realCommands;
        // The shorter list must be a prefix of the longer one, and the longer may have at most two
        // more reports. Real 10 and model 11, with the first 10 equal, passes; real 10 and model
        // 13 does not.
        if (!std::equal(shorter.begin(), shorter.end(), longer.begin()) ||
            longer.size() - shorter.size() > 2) {
            c.Problem("the tracker took " + std::to_string(realCommands.size()) +
                      " reports, the in-process one " + std::to_string(modelCommands.size()) +
                      ", and not the same ones");
        }
    }
    // Within the time-outs: the in-process run's simulated time (time-outs included) with
    // room for a software-emulated machine that others share.
    const milliseconds bound(2 * virtualMs + 20000);
    if (run.took > bound) {
        c.Problem("took " + std::to_string(run.took.count()) + " ms; the in-process tracker's " +
                  "time says at most " + std::to_string(bound.count()) + " ms");
    }

    // Files whole.
    if (t.command == CampaignCommand::Get) {
        const std::string bytes = ReadAll(c.File("real/" + file));
        // "Untouched" means the old content is still there, or, when there was no old file, no
        // file exists.
        const bool untouched = t.oldFile ? bytes == old : !fs::exists(c.File("real/" + file));
        if (!untouched) {
            // A profile that was written must pass a full check with its checksum enforced, and it
            // must be readable and writable by its owner only (mode 0600).
            if (!CheckProfile(bytes, ChecksumRule::Enforce).Usable()) {
                c.Problem("the profile is neither the old one nor a whole new one");
            }
            struct stat st {};
            if (::stat(c.File("real/" + file).c_str(), &st) != 0 || (st.st_mode & 0777) != 0600) {
                c.Problem("the profile is not its owner's alone");
            }
        }
        // A get that fails must leave the old file, or no file at all.
        if (run.status != 0 && !untouched) {
            c.Problem("a failed get changed the profile");
        }
    } else if (t.command == CampaignCommand::LogCsv && fs::exists(c.File("real/" + file))) {
        // The file exists here, and for LogCsv `real.files` holds it. It must start with the
        // header and end with a CRLF, so a cut-off log still ends with a whole line.
        const std::string csv = real.files.front();
        if (csv.rfind("INDEX,RCR,", 0) != 0 || !csv.ends_with("\r\n")) {
            c.Problem("the CSV does not end with a whole line");
        }
    }

    // Nothing reported done that is not.
    const Replayed after = Replay(StateOf(0), realCommands);
    // A command that reports success must have left its effect. Get and the log commands change
    // nothing on the tracker, so they pass here.
    if (run.status == 0) {
        const bool done = [&] {
            switch (t.command) {
                case CampaignCommand::Set:
                    return SameConfiguration(after.state, m_afterSet[0]);
                case CampaignCommand::Default:
                    return SameConfiguration(after.state, m_afterDefault);
                case CampaignCommand::Erase:
                    return after.state.log.empty();
                case CampaignCommand::Update:
                    return after.firmware == sim::FirmwareStatus::Accepted;
                default:
                    return true;
            }
        }();
        if (!done) {
            c.Problem("reported done, but the tracker does not hold what was sent");
        }
    }
    // The tracker's own saved state: the old one after a kill, else what it took.
    sim::SimState saved;
    // After a kill, saved.json must be byte for byte as before. Otherwise its configuration and
    // log must equal the replayed state.
    if (!sim::LoadSimState(savedPath, saved, error)) {
        c.Problem("the tracker's saved state does not load: " + error);
    } else if (t.fault == CampaignFault::Killed
                   ? ReadAll(savedPath) != savedBefore
                   : !SameConfiguration(saved, after.state) || saved.log != after.state.log) {
        c.Problem("the tracker's saved state is not the state it was left in");
    }
}

namespace {

// The trackers of a trial that has more than one, each a quarnel-usb-tracker of its own.
class Trackers {
public:
    explicit Trackers(const fs::path& dir) : m_dir(dir) {}
    // Kills every tracker still held, so an early return from a runner leaves none running.
    ~Trackers() {
        for (auto& t : m_running) {
            t->Kill();
        }
    }

    // Starts tracker `index` on dummy_udc.<index>, from its state with `faults`; with
    // `wait`, until the host has its node (otherwise WaitForAll does that).
    bool Start(size_t index, const sim::SimFaults& faults, std::string& error, bool wait = true) {
        // Each tracker has its own folder, "t<index>", for its state, saved state and transcript.
        const fs::path folder = m_dir / ("t" + std::to_string(index));
        std::error_code ec;
        fs::create_directories(folder, ec);
        sim::SimState state = StateOf(index);
        state.faults = faults;
        const fs::path statePath = folder / "state.json";
        if (!sim::SaveSimState(statePath, state, error)) {
            return false;
        }
        auto tracker = std::make_unique<UsbTrackerProcess>(USB_TRACKER_PATH, folder);
        const UsbTrackerProcess::Options options{Udc(index), statePath.string(),
                                                 Transcript(index).string(),
                                                 (folder / "saved.json").string()};
        // Launch returns without waiting for the host's node. Several trackers then come up at the
        // same time, and WaitForAll does the waiting.
        if (!(wait ? tracker->Start(options, error) : tracker->Launch(options, error))) {
            return false;
        }
        // The vector grows to take any index. Gaps stay null, and WaitForAll and StopAll skip
        // them.
        m_running.resize(std::max(m_running.size(), index + 1));
        m_running[index] = std::move(tracker);
        return true;
    }
    bool WaitForAll(std::string& error) {
        for (auto& tracker : m_running) {
            if (tracker && !tracker->WaitUntilPlugged(error)) {
                return false;
            }
        }
        return true;
    }
    // .at() throws std::out_of_range for an index beyond every tracker started.
    UsbTrackerProcess& At(size_t index) { return *m_running.at(index); }
    // Built the same way as the path given in Start, so Killer and After read the file the tracker
    // writes.
    fs::path Transcript(size_t index) const {
        return m_dir / ("t" + std::to_string(index)) / "transcript.txt";
    }
    // Stops every tracker still running; false when one did not end as it should.
    bool StopAll(std::string& error) {
        bool ok = true;
        for (size_t i = 0; i < m_running.size(); ++i) {
            if (m_running[i] && m_running[i]->Running()) {
                if (const int status = m_running[i]->Stop(); status != 0) {
                    error += "tracker " + std::to_string(i) + " ended with status " +
                             std::to_string(status) + "; ";
                    ok = false;
                }
            }
        }
        return ok;
    }
    Replayed After(size_t index) const {
        return Replay(StateOf(index), CommandLines(ReadAll(Transcript(index))));
    }

private:
    fs::path m_dir;
    std::vector<std::unique_ptr<UsbTrackerProcess>> m_running;
};

// The real tracker's faults for a trial (a kill comes from outside).
sim::SimFaults FaultsOf(const Trial& t) {
    sim::SimFaults faults;
    Apply(RealFault(t), t, faults);
    return faults;
}

// A line's result: "OK", or "failed (6)" without its reason.
std::string ResultOf(const std::string& text) {
    if (text.ends_with("OK")) {
        return "OK";
    }
    const size_t failed = text.find("failed (");
    return failed == std::string::npos ? "?"
                                       : text.substr(failed, text.find(')', failed) + 1 - failed);
}

}  // namespace

// Starts four trackers, the fault on one of them only, and runs `set --all`. It then checks each
// tracker's summary row, the exit status, that every tracker shown OK holds the profile, and the
// time taken.
void Campaign::RunSetAll(Context& c) {
    const Trial& t = c.trial;
    Trackers trackers(c.dir / "real");
    std::string error;
    for (size_t i = 0; i < kTrackers; ++i) {
        // Launched without waiting, so the four come up in parallel; WaitForAll then waits for
        // every node before quarnelctl runs.
        if (!trackers.Start(i, i == t.faulted ? FaultsOf(t) : sim::SimFaults{}, error, false)) {
            c.Problem("tracker " + std::to_string(i) + " did not start: " + error);
            return;
        }
    }
    if (!trackers.WaitForAll(error)) {
        c.Problem("the trackers did not come up: " + error);
        return;
    }
    std::unique_ptr<Killer> killer;
    if (t.fault == CampaignFault::Killed) {
        killer = std::make_unique<Killer>(trackers.At(t.faulted), trackers.Transcript(t.faulted),
                                          t.moment);
    }
    const ProgramRun run =
        RunProgram({QUARNELCTL_PATH, "set", "--all", (m_root / "in/profile.ini").string()},
                   c.dir / "real", std::chrono::seconds(400));
    c.end.took = run.took;
    if (killer) {
        killer->Finish();
        if (!RemoveLeftGadget(Udc(t.faulted), error)) {
            c.Problem("the killed tracker's gadget cannot be removed: " + error);
        }
    }
    // Stopped before the summary is read, so each transcript is complete when After replays it.
    if (!trackers.StopAll(error)) {
        c.Problem(error);
    }
    if (!run.ended) {
        c.Problem("quarnelctl was still running after " + std::to_string(run.took.count()) +
                  " ms, and was killed");
        return;
    }
    // The summary: one row per tracker, found by its IMEI (a set cut off before its read
    // back leaves the IMEI unknown: that row is the faulted tracker's).
    const std::vector<std::string> lines = Lines(run.out);
    std::string results;
    bool anyFailed = false;
    for (size_t i = 0; i < kTrackers; ++i) {
        std::string row;
        for (const std::string& line : lines) {
            // The last matching line wins. A row with "  -  " in it is taken only for the faulted
            // tracker, whose IMEI may be unknown.
            if (line.rfind("/dev/hidraw", 0) == 0 &&
                (line.find(sim::DemoImei(i)) != std::string::npos ||
                 (i == t.faulted && line.find("  -  ") != std::string::npos))) {
                row = line;
            }
        }
        const std::string result = ResultOf(row);
        results += (i == 0 ? "" : ", ") + result;
        // Trackers without a fault must succeed. The faulted one may succeed or fail only as
        // "failed (6)".
        if (i != t.faulted && result != "OK") {
            c.Problem("tracker " + std::to_string(i) + ", without a fault, shows: " + row);
        }
        if (i == t.faulted && result != "OK" && result != "failed (6)") {
            c.Problem("the faulted tracker shows: " + row);
        }
        anyFailed = anyFailed || result != "OK";
        // Each row shown OK is checked against what that tracker took, replayed against its own
        // expected state.
        if (result == "OK" && !SameConfiguration(trackers.After(i).state, m_afterSet[i])) {
            c.Problem("tracker " + std::to_string(i) +
                      " is reported OK but does not hold the profile");
        }
    }
    c.end.outcome = "status " + std::to_string(run.status) + " (" + results + ")";
    // 10 is expected when any tracker failed, and 0 when all succeeded.
    if (run.status != (anyFailed ? 10 : 0)) {
        c.Problem("ended with status " + std::to_string(run.status) + ":\n" + run.out + run.err +
                  CrashReport(run, QUARNELCTL_PATH, c.dir));
    }
    // Each tracker's exchange is its own: the four take about as long as one, and a fault
    // costs at most its time-outs (two write waits and two reply time-outs).
    const milliseconds bound(60000);
    if (run.took > bound) {
        c.Problem("took " + std::to_string(run.took.count()) + " ms, more than " +
                  std::to_string(bound.count()));
    }
}

// Starts the station with an existing record, waits until it is ready, then plugs in one faulted
// tracker. It waits for the station's result line or lines, ends the station with SIGINT, and
// checks the lines, the status, the tracker's profile and the rows appended to the record.
void Campaign::RunStation(Context& c) {
    const Trial& t = c.trial;
    // A record from an earlier shift: the station appends to it and leaves it whole.
    const std::string record = c.File("real/installed.csv");
    const std::string earlier =
        "time_utc,imei,firmware_version,profile,profile_checksum,result\r\n"
        "2024-06-01T12:00:03Z,356938035643809,TRV-G12 V1.40207,fleet.ini,crc32:1c9f13b6,OK\r\n";
    std::ofstream(record, std::ios::binary) << earlier;
    std::error_code ec;
    fs::create_directories(c.dir / "station", ec);
    BackgroundProgram station({QUARNELCTL_PATH, "set", "--each", "--report", record,
                               (m_root / "in/profile.ini").string()},
                              c.dir / "station");
    const auto startedWaiting = SteadyTime::now();
    // Waits up to 30 s, polling every 20 ms, until the station prints on stderr that it is ready;
    // the tracker is plugged in only after that.
    while (station.Err().find("Ctrl+C ends.") == std::string::npos) {
        if (SteadyTime::now() - startedWaiting > std::chrono::seconds(30)) {
            c.Problem("the station did not start: " + station.Err());
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    Trackers trackers(c.dir / "real");
    std::string error;
    if (!trackers.Start(0, FaultsOf(t), error)) {
        c.Problem("the tracker did not start: " + error);
        return;
    }
    // The time is measured from the plug, so the station's own start-up is left out.
    const auto plugged = SteadyTime::now();
    std::unique_ptr<Killer> killer;
    if (t.fault == CampaignFault::Killed) {
        killer = std::make_unique<Killer>(trackers.At(0), trackers.Transcript(0), t.moment);
    }
    // One line for the tracker; two when it comes back after its unplug, as it is written
    // again.
    const size_t expected = t.fault == CampaignFault::Replug ? 2 : 1;
    // The station's line for each tracker it ended, before the summary table.
    auto resultLines = [&] {
        std::vector<std::string> found;
        for (const std::string& line : Lines(station.Out())) {
            if (line.rfind("TRACKER ", 0) == 0) {
                break;
            }
            if (line.find("  OK") != std::string::npos ||
                line.find("  failed (") != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    };
    // On a time-out, the station's threads are recorded and the loop stops; the station is still
    // shut down below.
    while (resultLines().size() < expected) {
        if (SteadyTime::now() - plugged > std::chrono::seconds(120)) {
            c.Problem("the station did not write the tracker within 120 s:\n" + station.Out() +
                      station.Err() + "where its threads are:\n" +
                      ThreadStacks(station.Pid(), c.dir / "station"));
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    c.end.took = std::chrono::duration_cast<milliseconds>(SteadyTime::now() - plugged);
    if (killer) {
        killer->Finish();
        if (!RemoveLeftGadget(Udc(0), error)) {
            c.Problem("the killed tracker's gadget cannot be removed: " + error);
        }
    }
    // Ctrl+C is how the station is ended, so its status and record are those of a normal end.
    station.Signal(SIGINT);
    const ProgramRun run = station.Wait(std::chrono::seconds(60));
    if (!trackers.StopAll(error)) {
        c.Problem(error);
    }
    if (!run.ended) {
        c.Problem("the station did not end on Ctrl+C");
        return;
    }

    // Read again after the station has ended, so lines printed after the wait are counted too.
    const std::vector<std::string> lines = resultLines();
    std::string results;
    bool anyFailed = false;
    bool anyOk = false;
    for (const std::string& line : lines) {
        const std::string result = ResultOf(line);
        results += (results.empty() ? "" : ", ") + result;
        anyFailed = anyFailed || result != "OK";
        anyOk = anyOk || result == "OK";
        if (result != "OK" && result != "failed (6)") {
            c.Problem("the station says: " + line);
        }
    }
    c.end.outcome = "status " + std::to_string(run.status) + " (" + results + ")";
    // A Replug trial writes the tracker twice, so it needs two lines; every other trial needs one.
    if (lines.size() != expected) {
        c.Problem(std::to_string(lines.size()) + " lines for the tracker, not " +
                  std::to_string(expected) + ":\n" + run.out);
    }
    if (run.status != (anyFailed ? 10 : 0)) {
        c.Problem("the station ended with status " + std::to_string(run.status) + ":\n" + run.err +
                  CrashReport(run, QUARNELCTL_PATH, c.dir / "station"));
    }
    // Only a trial with an OK line needs the tracker to hold the profile.
    if (anyOk && !SameConfiguration(trackers.After(0).state, m_afterSet[0])) {
        c.Problem("the tracker is recorded OK but does not hold the profile");
    }
    // The record: the earlier rows as they were, then one whole row per line printed.
    const std::string rows = ReadAll(record);
    // The record must still begin with the earlier rows, byte for byte.
    if (rows.rfind(earlier, 0) != 0) {
        c.Problem("the earlier rows of the record were changed");
    } else {
        const std::vector<std::string> added = Lines(rows.substr(earlier.size()));
        // There must be one new row per result line, and the last row must end with CRLF.
        if (!rows.ends_with("\r\n") || added.size() != lines.size()) {
            c.Problem("the record has " + std::to_string(added.size()) + " new rows for " +
                      std::to_string(lines.size()) + " lines:\n" + rows);
        }
        for (size_t i = 0; i < std::min(added.size(), lines.size()); ++i) {
            // Lines splits on '\n' and leaves the '\r', so the last character is dropped.
            const std::string row = added[i].substr(0, added[i].size() - 1);  // without CR
            // A closing quote is removed, so a quoted result such as …OK" compares as "OK".
            if (ResultOf(row.ends_with("\"") ? row.substr(0, row.size() - 1) : row) !=
                ResultOf(lines[i])) {
                c.Problem("record row " + std::to_string(i + 1) +
                          " says otherwise than the line: " + added[i]);
            }
        }
    }
}

}  // namespace quarnel::test
