// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// quarnelctl.exe, unmodified and without --demo, under Wine against quarnel-usb-tracker
// serving the simulated tracker as a USB gadget: Wine's HID driver reads the gadget's
// hidraw node and presents it to the Windows program. Each command also runs as the Linux
// quarnelctl on the same gadget from the same state; both must end the same way, say the
// same, write the same files and exchange the same reports, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>

#include "cli/cli_rig.h"
#include "device/tracker_paths.h"
#include "firmware/image_check.h"
#include "firmware/md5.h"
#include "kernel/gadget_host.h"
#include "kernel/program_run.h"
#include "kernel/tracker_fleet.h"
#include "kernel/wine_session.h"
#include "sim/sim_fleet.h"
#include "sim/sim_state.h"
#include "support/row_name.h"
#include "support/text_lines.h"

namespace quarnel::test {
namespace {

using test::PrintTo;

// A bound against a hang, not a measurement: the longest command, the firmware update
// (3973 transactions), takes a minute under Wine and software emulation, and several on a
// machine busy with other work.
constexpr auto kProgramLimit = std::chrono::seconds(1200);

enum class Build { Linux, Windows };

std::string Listed(const std::vector<std::string>& paths) {
    std::string text = std::to_string(paths.size()) + ":";
    for (const std::string& path : paths) {
        text += " " + path;
    }
    return text;
}

std::string BuildName(Build build) {
    return build == Build::Linux ? "linux" : "windows";
}

// What a run says, made comparable between the builds: line ends as on Linux (a Windows
// console writes CR LF), the tracker's path (a hidraw node, or Windows' interface path)
// shown as "<tracker>", and a gone tracker told one way (whether the host's next write was
// still taken before the unplug is a matter of microseconds on a real bus).
std::string Comparable(std::string text, const std::vector<std::string>& paths) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    for (const std::string& path : paths) {
        for (size_t at; !path.empty() && (at = text.find(path)) != std::string::npos;) {
            text.replace(at, path.size(), "<tracker>");
        }
    }
    return std::regex_replace(text, std::regex("the tracker did not take "),
                              "the tracker went away during ");
}

// One command's run by one build.
struct Outcome {
    bool ended = false;
    int status = -1;
    std::string out;
    std::string err;
    std::vector<std::string> files;  // the bytes of each file the command writes
    std::vector<std::string> transcript;
    std::string savedState;
    std::vector<pid_t> leftOver;  // Windows programs still running after it ended
    std::chrono::milliseconds took{0};

    // What the user sees.
    std::vector<std::string> Seen() const {
        std::vector<std::string> seen = {std::to_string(status), out, err};
        seen.insert(seen.end(), files.begin(), files.end());
        return seen;
    }
};

struct CommandCase {
    const char* name;
    std::vector<std::string> args;  // relative to the run's folder; ../in holds the inputs
    int status;
    std::vector<std::string> files;  // written by the command, compared byte for byte
    int64_t unplugAfter = -1;        // the tracker is unplugged after this many commands
    void (*faults)(sim::SimFaults&) = nullptr;
};

class WindowsBuildOnRealUsb : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* why = WineGadgetSkipReason()) {
            GTEST_SKIP() << why;
        }
        ASSERT_TRUE(SharedWineAgent().Running()) << "the HID agent did not start under Wine";
        std::filesystem::create_directories(m_dir.File("in"));
        std::string image;
        for (size_t i = 0; i < 60000; ++i) {
            image.push_back(static_cast<char>((i * 7 + i / 256) & 0xFF));
        }
        m_dir.Write("in/fw.bin", image);
        m_dir.Write("in/fw.md5", DigestText(Md5::Of(reinterpret_cast<const uint8_t*>(image.data()),
                                                    image.size())) +
                                     "  fw.bin\n");
        // A profile read from a tracker on factory settings: writing it changes every
        // value the demonstration tracker holds.
        CliRig factory(sim::FactoryState());
        ASSERT_EQ(factory.Run({"get", "-o", m_dir.File("in/profile.ini")}).status, 0);
    }

    wine::RemoteHidBackend& Remote() { return SharedWineAgent().Backend(); }

    std::vector<std::string> Command(Build build, const std::vector<std::string>& args) {
        if (build == Build::Windows) {
            return wine::WineCommand("quarnelctl.exe", args);
        }
        std::vector<std::string> argv = args;
        argv.insert(argv.begin(), QUARNELCTL_PATH);
        return argv;
    }

    // Runs `args` with `build` in the folder of its own `name`; `paths` are the trackers'
    // paths as that build sees them.
    ProgramRun RunIn(Build build, const std::string& name, const std::vector<std::string>& args,
                     std::vector<pid_t>& leftOver) {
        const std::filesystem::path folder = m_dir.File(name);
        std::filesystem::create_directories(folder / ".run");
        ProgramRun run = RunProgram(Command(build, args), folder / ".run", kProgramLimit, folder);
        EXPECT_TRUE(run.ended) << BuildName(build) << " quarnelctl was still running";
        if (build == Build::Windows) {
            leftOver = wine::ProcessesWith("quarnelctl.exe");
        }
        return run;
    }

    // The paths under which `build` sees the trackers, once Wine shows `count` of them.
    //
    // Wine's HID driver sees every gadget, the Linux run's too, so the Linux run waits for
    // it as well: no run then overlaps Wine's adding or dropping of another run's gadget,
    // and the Windows run after it finds Wine showing exactly its own tracker.
    std::vector<std::string> TrackerPaths(Build build, size_t count) {
        const bool seen = Remote().WaitForTrackers(count, kWineSeesPlug).has_value();
        const std::vector<std::string> paths = FindTrackerPaths(Remote());
        EXPECT_TRUE(seen) << "Wine did not show the " << count << " gadget tracker(s), but "
                          << Listed(paths);
        return build == Build::Windows ? paths : std::vector<std::string>{};
    }

    // After the trackers were unplugged: Wine drops them, so the next run starts afresh.
    void WaitUntilGone() {
        if (!Remote().WaitForTrackers(0, kWineSeesPlug)) {
            ADD_FAILURE() << "Wine still shows " << Listed(FindTrackerPaths(Remote()));
        }
    }

    Outcome OnGadget(Build build, const sim::SimState& state, const CommandCase& c) {
        Outcome o;
        const std::string folder = BuildName(build);
        std::filesystem::create_directories(m_dir.File(folder));
        std::string error;
        const std::string statePath = m_dir.File(folder + ".state.json");
        const std::string savedPath = m_dir.File(folder + ".saved.json");
        const std::string transcriptPath = m_dir.File(folder + ".transcript.txt");
        EXPECT_TRUE(sim::SaveSimState(statePath, state, error)) << error;
        UsbTrackerProcess tracker(USB_TRACKER_PATH, m_dir.File(folder + ".tracker"));
        std::filesystem::create_directories(m_dir.File(folder + ".tracker"));
        if (!tracker.Start({"dummy_udc.0", statePath, transcriptPath, savedPath}, error)) {
            ADD_FAILURE() << error;
            return o;
        }
        std::vector<std::string> paths = TrackerPaths(build, 1);
        paths.push_back(tracker.HidrawNode());
        const ProgramRun run = RunIn(build, folder, c.args, o.leftOver);
        EXPECT_EQ(tracker.Stop(), 0) << tracker.Output();
        WaitUntilGone();
        o.ended = run.ended;
        o.took = run.took;
        o.status = run.status;
        o.out = Comparable(run.out, paths);
        o.err = Comparable(run.err, paths);
        for (const std::string& file : c.files) {
            // A profile records when it was read.
            const std::string bytes = ReadFile(m_dir.File(folder + "/" + file));
            o.files.push_back(file.ends_with(".ini") ? WithoutReadTime(bytes) : bytes);
        }
        o.transcript = Lines(ReadFile(transcriptPath));
        o.savedState = ReadFile(savedPath);
        return o;
    }

    // The command in-process on the simulated tracker, in a folder of its own.
    Outcome InProcess(const sim::SimState& state, const CommandCase& c, const std::string& name) {
        Outcome o;
        std::filesystem::create_directories(m_dir.File(name));
        const std::filesystem::path here = std::filesystem::current_path();
        std::filesystem::current_path(m_dir.File(name));
        CliRig rig(state);
        const CliRig::Result r = rig.Run(c.args);
        std::filesystem::current_path(here);
        o.status = r.status;
        o.out = Comparable(r.out, {});
        o.err = Comparable(r.err, {});
        for (const std::string& file : c.files) {
            const std::string bytes = ReadFile(m_dir.File(name + "/" + file));
            o.files.push_back(file.ends_with(".ini") ? WithoutReadTime(bytes) : bytes);
        }
        return o;
    }

    Scratch m_dir;
};

class SameAsLinux : public WindowsBuildOnRealUsb,
                    public ::testing::WithParamInterface<CommandCase> {
protected:
    sim::SimState State(int64_t unplugAfter) {
        sim::SimState state = sim::DemoState();
        if (GetParam().faults != nullptr) {
            GetParam().faults(state.faults);
        }
        state.faults.unplugAfter = unplugAfter;
        return state;
    }
};

TEST_P(SameAsLinux, EndsTheSameSaysTheSameAndExchangesTheSameBytes) {
    const CommandCase& c = GetParam();
    const Outcome linux = OnGadget(Build::Linux, State(c.unplugAfter), c);
    const Outcome windows = OnGadget(Build::Windows, State(c.unplugAfter), c);
    RecordProperty("linux_ms", std::to_string(linux.took.count()));
    RecordProperty("windows_ms", std::to_string(windows.took.count()));

    EXPECT_EQ(linux.status, c.status) << linux.err;
    EXPECT_EQ(windows.status, c.status) << windows.err;
    EXPECT_TRUE(windows.leftOver.empty()) << "a Windows program is still running";
    ASSERT_FALSE(linux.transcript.empty());
    EXPECT_EQ(windows.transcript.size(), linux.transcript.size());
    for (size_t i = 0; i < std::min(windows.transcript.size(), linux.transcript.size()); ++i) {
        if (windows.transcript[i] != linux.transcript[i]) {
            ADD_FAILURE() << "the reports differ first at report " << i << ":\n  windows "
                          << windows.transcript[i] << "\n  linux   " << linux.transcript[i];
            break;
        }
    }
    EXPECT_EQ(windows.savedState, linux.savedState) << "the trackers' states after the command";
    if (c.status == 0) {
        for (size_t i = 0; i < c.files.size(); ++i) {
            EXPECT_FALSE(windows.files[i].empty()) << c.files[i];
        }
    }
    if (c.unplugAfter < 0 || windows.Seen() == linux.Seen()) {
        EXPECT_EQ(windows.Seen(), linux.Seen());
        return;
    }
    // The gadget goes as soon as the host's controller has taken its last answer; whether
    // a program read that answer before the unplug reached it is a race on any real bus,
    // which each build may win or lose: each must end as a program whose tracker went
    // after that answer or one command earlier.
    const Outcome after = InProcess(State(c.unplugAfter), c, "after");
    const Outcome before = InProcess(State(c.unplugAfter - 1), c, "before");
    for (const Outcome* o : {&linux, &windows}) {
        EXPECT_TRUE(o->Seen() == after.Seen() || o->Seen() == before.Seen())
            << (o == &linux ? "linux" : "windows")
            << " ends neither after the last answer nor the one before it:\n"
            << o->out << o->err;
    }
}

void SilentFrom(sim::SimFaults& f, int group, int op, uint64_t from) {
    f.rules.push_back({.kind = sim::FaultKind::NoReply, .group = group, .op = op, .from = from});
}

const CommandCase kCommands[] = {
    {"List", {"list"}, 0, {}},
    {"Info", {"info"}, 0, {}},
    {"Get", {"get", "-o", "profile.ini"}, 0, {"profile.ini"}},
    {"SetAndReadBack", {"set", "../in/profile.ini"}, 0, {}},
    {"LogToCsv", {"log", "log.csv"}, 0, {"log.csv"}},
    {"Erase", {"erase"}, 0, {}},
    {"Update", {"update", "../in/fw.bin", "../in/fw.md5"}, 0, {}},
    {"Default", {"default"}, 0, {}},
    // The tracker unplugged (its gadget unbound) part way.
    {"UnpluggedDuringGetParameter", {"get", "-o", "profile.ini"}, 6, {"profile.ini"}, 20},
    {"UnpluggedDuringLogDownload", {"log", "log.csv"}, 6, {"log.csv"}, 60},
    {"UnpluggedDuringUpdate", {"update", "../in/fw.bin", "../in/fw.md5"}, 6, {}, 1000},
    // The tracker stops answering part way: the CSV keeps every whole line received.
    {"SilentDuringLogDownload",
     {"log", "log.csv"},
     6,
     {"log.csv"},
     -1,
     [](sim::SimFaults& f) { SilentFrom(f, 3, 1, 50); }},
    {"SilentDuringGetParameter",
     {"get", "-o", "profile.ini"},
     6,
     {"profile.ini"},
     -1,
     [](sim::SimFaults& f) { SilentFrom(f, -1, -1, 20); }},
};

INSTANTIATE_TEST_SUITE_P(Commands, SameAsLinux, ::testing::ValuesIn(kCommands), test::RowName());

// Four trackers on the machine's four controllers, each a quarnel-usb-tracker of its own
// with its own IMEI.
class WindowsBuildOnAFleet : public WindowsBuildOnRealUsb {
protected:
    static constexpr size_t kTrackers = 4;

    static sim::SimState StateOf(size_t index) { return sim::DemoStateOf(index); }

    void StartAll(const std::vector<sim::SimState>& states) {
        for (size_t i = 0; i < states.size(); ++i) {
            ASSERT_NO_FATAL_FAILURE(m_fleet.Start(i, states[i]));
        }
    }

    // The summary's row for tracker `index`: its path (Windows' holds the device's serial
    // number, the controller's name) and two spaces.
    static std::string SummaryRow(const std::string& text, size_t index) {
        for (const std::string& line : Lines(text)) {
            if (line.find("dummy_udc." + std::to_string(index) + "&") != std::string::npos &&
                line.find("}  ") != std::string::npos) {
                return line;
            }
        }
        return {};
    }

    TrackerFleet m_fleet{USB_TRACKER_PATH, m_dir.File("fleet")};
};

TEST_F(WindowsBuildOnAFleet, ListShowsWhatLinuxShows) {
    std::vector<sim::SimState> states;
    for (size_t i = 0; i < kTrackers; ++i) {
        states.push_back(StateOf(i));
    }
    ASSERT_NO_FATAL_FAILURE(StartAll(states));
    std::vector<std::string> paths = TrackerPaths(Build::Windows, kTrackers);
    ASSERT_EQ(paths.size(), kTrackers);
    for (size_t i = 0; i < kTrackers; ++i) {
        paths.push_back(m_fleet[i].HidrawNode());
    }
    std::vector<pid_t> leftOver;
    const ProgramRun linux = RunIn(Build::Linux, "linux", {"list"}, leftOver);
    const ProgramRun windows = RunIn(Build::Windows, "windows", {"list"}, leftOver);
    EXPECT_TRUE(leftOver.empty());
    EXPECT_EQ(windows.status, 0) << windows.err;
    EXPECT_EQ(windows.status, linux.status);
    EXPECT_EQ(Comparable(windows.err, paths), Comparable(linux.err, paths));
    // Each build lists the trackers in its platform's order.
    const std::vector<std::string> windowsLines = Lines(Comparable(windows.out, paths));
    const std::vector<std::string> linuxLines = Lines(Comparable(linux.out, paths));
    EXPECT_EQ(std::multiset<std::string>(windowsLines.begin(), windowsLines.end()),
              std::multiset<std::string>(linuxLines.begin(), linuxLines.end()));
    ASSERT_EQ(windowsLines.size(), kTrackers) << windows.out;
    for (size_t i = 0; i < kTrackers; ++i) {
        const std::string line = LineWith(windows.out, sim::DemoImei(i));
        EXPECT_NE(line.find("dummy_udc." + std::to_string(i) + "&"), std::string::npos)
            << "tracker " << i << ": Windows' path names the device's serial number: " << line;
        EXPECT_NE(line.find("TRV-G12 V1.40207"), std::string::npos) << line;
    }
    m_fleet.StopAll();
    WaitUntilGone();
}

TEST_F(WindowsBuildOnAFleet, SetAllWritesEveryTrackerButTheOneUnpluggedPartWay) {
    constexpr size_t kUnplugged = 2;
    std::vector<sim::SimState> states;
    for (size_t i = 0; i < kTrackers; ++i) {
        states.push_back(StateOf(i));
        if (i == kUnplugged) {
            states.back().faults.unplugAfter = 30;
        }
    }
    ASSERT_NO_FATAL_FAILURE(StartAll(states));
    ASSERT_EQ(TrackerPaths(Build::Windows, kTrackers).size(), kTrackers);
    std::vector<pid_t> leftOver;
    const ProgramRun run =
        RunIn(Build::Windows, "windows", {"set", "--all", "../in/profile.ini"}, leftOver);
    EXPECT_TRUE(leftOver.empty());
    EXPECT_EQ(run.status, 10) << run.err;
    const std::vector<sim::SimState> saved = m_fleet.StopAll();
    WaitUntilGone();
    ASSERT_EQ(saved.size(), kTrackers);

    for (size_t i = 0; i < kTrackers; ++i) {
        const std::string row = SummaryRow(run.out, i);
        if (i == kUnplugged) {
            EXPECT_NE(row.find("failed (6): the tracker stopped answering"), std::string::npos)
                << run.out;
            continue;
        }
        EXPECT_TRUE(Comparable(row, {}).ends_with("OK")) << run.out;
        // Written as set writes one tracker alone.
        CliRig alone(StateOf(i));
        ASSERT_EQ(alone.Run({"set", m_dir.File("in/profile.ini")}).status, 0);
        EXPECT_EQ(saved[i].items, alone.tracker.State().items) << "tracker " << i;
        EXPECT_EQ(saved[i].phoneLists, alone.tracker.State().phoneLists) << "tracker " << i;
    }
}

}  // namespace
}  // namespace quarnel::test
