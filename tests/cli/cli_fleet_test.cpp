// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// quarnelctl with several trackers: choosing one (list, --device, --imei), every one at once
// (--all), and the provisioning station (set --each), on simulated fleets sharing one
// virtual clock. Workers run on threads of their own: this runs under the thread sanitiser.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cli/cli_rig.h"
#include "cli/exit_status.h"
#include "cli/fleet_rig.h"
#include "firmware/image_check.h"
#include "firmware/md5.h"
#include "params/param_catalogue.h"
#include "profile/profile_check.h"
#include "profile/profile_samples.h"
#include "profile/profile_write.h"
#include "sim/sim_fleet.h"
#include "sim/sim_state.h"
#include "support/row_name.h"
#include "support/sim_fixture.h"
#include "support/text_lines.h"

namespace quarnel {
namespace {

using cli::ExitStatus;
using test::Exchange;
using test::Fleet;
using test::FleetRig;
using test::PrintTo;
using test::ReadFile;
using test::Scratch;

// Converts an ExitStatus to the plain int that FleetRig::Result::status and RunQuarnelctl return,
// so every expected status is compared as a number.
int Code(ExitStatus s) {
    return static_cast<int>(s);
}

using test::Lines;

// Substring test used on whole outputs. An empty part always counts as found, because find of an
// empty string returns 0.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The demonstration tracker with the IMEI of the `index`-th demonstration tracker.
sim::SimState Demo(size_t index) {
    // Item {0, 0} is where the tracker keeps the IMEI that list and info print. The
    // NeverPutsTwoTrackersIntoOneFile test shows this by writing "a/b" there. The characters are
    // stored as raw bytes with no terminator.
    sim::SimState s = sim::DemoState();
    const std::string imei = sim::DemoImei(index);
    s.items[{0, 0}] = std::vector<uint8_t>(imei.begin(), imei.end());
    return s;
}

// Takes the state by value and lets the callback edit only its faults. The caller's state stays
// untouched, and Unplugged, Silent and Refusing can all start from a fresh Demo(index).
sim::SimState With(sim::SimState s, std::function<void(sim::SimFaults&)> faults) {
    faults(s.faults);
    return s;
}

// Fills the three fields a fault rule needs. Silent passes -1 as op, Refusing passes OP_SET, and
// `from` is the 1-based count at which the fault starts, as their comments give it.
sim::FaultRule Rule(sim::FaultKind kind, int op, uint64_t from) {
    sim::FaultRule r;
    r.kind = kind;
    r.op = op;
    r.from = from;
    return r;
}

// Unplugged part way: after its 30th command.
sim::SimState Unplugged(size_t index) {
    // In FailingTrackersNeitherStopNorSlowNorCorruptTheOthers this cuts tracker1 off part way
    // through set's writes, and its line reads "did not take the writing of SCU Phone number 10".
    return With(Demo(index), [](sim::SimFaults& f) { f.unplugAfter = 30; });
}
// Silent from its 10th command on.
sim::SimState Silent(size_t index) {
    return With(Demo(index), [](sim::SimFaults& f) {
        // Ten commands get the tracker through its reads, so the fault strikes during set. It
        // costs one reply time-out, which is why the failing tracker's time is about 2 s.
        f.rules.push_back(Rule(sim::FaultKind::NoReply, -1, 10));
    });
}
// Refuses the 5th write it is sent, and every write after it.
sim::SimState Refusing(size_t index) {
    return With(Demo(index), [](sim::SimFaults& f) {
        // The 5th write and every write after it are refused. Set therefore stops at its first
        // refused write, after a single write time-out.
        f.rules.push_back(Rule(sim::FaultKind::WriteNotAccepted, OP_SET, 5));
    });
}

// Formatted once at static initialisation. It holds the demonstration tracker's own values: diff
// --all reports that tracker0 holds every value of it, and the refusal cases only need some valid
// profile.
const std::string kSample = FormatProfile(test::SampleProfile());

// A profile that differs from the demonstration configuration, sealed.
std::string FleetProfile() {
    // Two values are changed from the sample, the APN and sms_interval (600 on the tracker, 900
    // here). This is why a dry run reports "set would change 2 values".
    Profile p = test::SampleProfile();
    test::Put(p, "gprs", "apn", u"fleet.example");
    test::Put(p, "system", "sms_interval", u"900");
    // FormatProfile seals the text. Editing "= 900" to "= 901" afterwards is enough for set to
    // refuse the profile, as RefusesABadProfileBeforeAnyTracker shows.
    return FormatProfile(p);
}

// --- which tracker ---

TEST(QuarnelctlList, PrintsEveryTrackerWithItsImeiAndFirmware) {
    // Three demonstration trackers that differ only in IMEI. The expected lines show each index
    // yielding its own IMEI.
    FleetRig rig(Fleet({Demo(0), Demo(1), Demo(2)}));
    // A HID device with another vendor and product id. list must skip it, and the output holds
    // only the three trackers.
    rig.fleet.Backend().AddForeignDevice("sim/mouse", 0x046D, 0xC077);
    const FleetRig::Result r = rig.Run({"list"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "sim/tracker0  356938035643809  TRV-G12 V1.40207\n"
              "sim/tracker1  356938035643817  TRV-G12 V1.40207\n"
              "sim/tracker2  356938035643825  TRV-G12 V1.40207\n");
    EXPECT_EQ(r.err, "");
    // Read with info's commands: Get Parameter, nothing written.
    for (size_t i = 0; i < 3; ++i) {
        // Each sent payload starts with its opcode byte. list may only read, so every payload must
        // begin with OP_GET and the count must match what info sends.
        const auto sent = test::SentPayloads(rig.fleet.Tracker(i));
        EXPECT_EQ(sent.size(), ReadTransactionCount());
        EXPECT_TRUE(
            std::all_of(sent.begin(), sent.end(), [](const auto& p) { return p[0] == OP_GET; }));
    }
}

TEST(QuarnelctlList, GivesATrackerThatCannotBeOpenedALineOfItsOwn) {
    // One tracker fails at open and one goes silent after 10 commands. Each kind of failure gets
    // its own line, and the healthy one is still listed.
    FleetRig rig(Fleet({Demo(0), Demo(1), Silent(2)}));
    // Refuses only read access to tracker1. list needs no more than reading, so the line reports
    // reading permissions.
    rig.fleet.Backend().FailOpen("sim/tracker1", HidAccess::Read);
    const FleetRig::Result r = rig.Run({"list"});
    // One unreadable tracker is enough to make the run SomeFailed, even though the rest were
    // listed.
    EXPECT_EQ(r.status, Code(ExitStatus::SomeFailed));
    EXPECT_EQ(Lines(r.out),
              (std::vector<std::string>{
                  "sim/tracker0  356938035643809  TRV-G12 V1.40207",
                  "sim/tracker1  cannot be opened for reading (permissions; see \"Using a "
                  "tracker without root\" in docs/quarnelctl.md)",
                  "sim/tracker2  the tracker stopped answering: no reply to the reading of "
                  "Security SMS On/Off"}));
    // The summary counts both kinds of failure together: the one that cannot be opened and the one
    // that went silent.
    EXPECT_EQ(r.err, "quarnelctl: 2 of 3 trackers could not be read\n");
}

TEST(QuarnelctlList, SaysSoWhenNoTrackerIsAttached) {
    FleetRig rig(Fleet({Demo(0)}));
    // With the only tracker unplugged the fleet is empty. list reports NoTracker on stderr and
    // prints nothing on stdout.
    rig.fleet.Backend().Unplug("sim/tracker0");
    const FleetRig::Result r = rig.Run({"list"});
    EXPECT_EQ(r.status, Code(ExitStatus::NoTracker));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "quarnelctl: no tracker (USB 051a:511b) is attached\n");
}

TEST(QuarnelctlChoose, DeviceTakesTheTrackerAtThatPathAlone) {
    FleetRig rig(Fleet({Demo(0), Demo(1), Demo(2)}));
    // --device given as a separate argument. The set below uses the --device=PATH form, so both
    // spellings are covered.
    const FleetRig::Result r = rig.Run({"info", "--device", "sim/tracker1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "IMEI: 356938035643817\nFirmware version: TRV-G12 V1.40207\n");
    EXPECT_EQ(r.err, "");
    // Unlike --imei, choosing by path opens no other tracker at all, so their transcripts stay
    // empty rather than holding reads.
    EXPECT_TRUE(rig.fleet.Tracker(0).Transcript().empty());
    EXPECT_TRUE(rig.fleet.Tracker(2).Transcript().empty());

    // A write goes to that tracker only, exactly as set sends it to a tracker alone.
    Scratch dir;
    const std::string profile = dir.Write("p.ini", FleetProfile());
    ASSERT_EQ(rig.Run({"set", "--device=sim/tracker2", profile}).status, 0);
    // The reference run: the same tracker on its own, with no option to choose it. The two
    // exchanges must match command for command.
    FleetRig alone(Fleet({Demo(2)}));
    ASSERT_EQ(alone.Run({"set", profile}).status, 0);
    EXPECT_EQ(Exchange(rig.fleet.Tracker(2)), Exchange(alone.fleet.Tracker(0)));
    EXPECT_TRUE(rig.fleet.Tracker(0).Transcript().empty());
    // tracker1 was read by the info above, but the set gave it no closing write.
    EXPECT_EQ(rig.fleet.Tracker(1).ClosingWrites(), 0u);
}

TEST(QuarnelctlChoose, ImeiReadsEveryTrackerThenTakesTheOneWithIt) {
    FleetRig rig(Fleet({Demo(0), Demo(1), Demo(2)}));
    // --imei must read every tracker's IMEI to find the match. Only then is the command run on the
    // one that has it.
    const FleetRig::Result r = rig.Run({"erase", "--imei", sim::DemoImei(1)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "The GPS log is erased.\n");
    // The erase reaches only tracker1. The others keep their GPS logs.
    EXPECT_FALSE(rig.fleet.Tracker(0).State().log.empty());
    EXPECT_TRUE(rig.fleet.Tracker(1).State().log.empty());
    EXPECT_FALSE(rig.fleet.Tracker(2).State().log.empty());
    // The others were only read, with info's commands.
    EXPECT_EQ(test::SentPayloads(rig.fleet.Tracker(0)).size(), ReadTransactionCount());
    // The chosen tracker gets the same identifying reads as the others, then exactly two more
    // transactions for the erase.
    EXPECT_EQ(test::SentPayloads(rig.fleet.Tracker(1)).size(), ReadTransactionCount() + 2);
}

// One refusal case. `name` labels the row through RowName, an "@p.ini" entry in args stands for a
// written profile, and lastLines is the expected tail of stderr.
struct Refusal {
    const char* name;
    std::vector<std::string> args;
    ExitStatus status;
    std::vector<std::string> lastLines;
};

class QuarnelctlChooseRefuses : public testing::TestWithParam<Refusal> {};

// Nothing is written to any tracker: they are only read, to list them.
TEST_P(QuarnelctlChooseRefuses, AndChangesNoTracker) {
    // A copy of tracker1's state, so trackers 1 and 2 report the same IMEI. This is what the
    // ImeiOfTwo case needs, and kListed shows both with that IMEI.
    sim::SimState twin = Demo(1);
    FleetRig rig(Fleet({Demo(0), Demo(1), twin}));
    rig.fleet.Backend().AddForeignDevice("sim/mouse", 0x046D, 0xC077);
    Scratch dir;
    std::vector<std::string> args;
    for (const std::string& a : GetParam().args) {
        // Only the exact "@p.ini" argument becomes the path of a written kSample. Every other
        // argument, "fw.bin" included, is passed unchanged.
        args.push_back(a == "@p.ini" ? dir.Write("p.ini", kSample) : a);
    }
    const FleetRig::Result r = rig.Run(args);
    EXPECT_EQ(r.status, Code(GetParam().status)) << r.err;
    EXPECT_EQ(r.out, "");
    const std::vector<std::string> lines = Lines(r.err);
    // Only the tail of stderr is compared, so lines printed before it, such as the listing, do not
    // break the match. The assertion first makes sure the tail exists before the iterators are
    // formed.
    ASSERT_GE(lines.size(), GetParam().lastLines.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(GetParam().lastLines.size()),
                                       lines.end()),
              GetParam().lastLines);
    // Refusing a command still lets the CLI read trackers to list or match them. No payload to any
    // tracker may be anything other than a Get Parameter.
    for (size_t i = 0; i < rig.fleet.Size(); ++i) {
        for (const auto& payload : test::SentPayloads(rig.fleet.Tracker(i))) {
            EXPECT_EQ(payload[0], OP_GET) << "tracker " << i;
        }
    }
}

// The listing the refusals print to stderr before their last line. The foreign device never
// appears, and the twin shows up with tracker1's IMEI.
const std::vector<std::string> kListed{
    "sim/tracker0  356938035643809  TRV-G12 V1.40207",
    "sim/tracker1  356938035643817  TRV-G12 V1.40207",
    "sim/tracker2  356938035643817  TRV-G12 V1.40207",
};

// Builds the expected stderr tail: the full listing followed by one closing line.
std::vector<std::string> ListedThen(const std::string& last) {
    std::vector<std::string> lines = kListed;
    lines.push_back(last);
    return lines;
}

// The refusal given when a writing command meets several trackers and no choice is made.
const std::string kChooseOne =
    "quarnelctl: 3 trackers are attached; choose one with --device PATH or --imei IMEI, or all "
    "of them with --all";

// Choice and path errors list the fleet first. Option conflicts end in one Usage line each. The
// pattern rules for get and log with --all fail before any file is written.
INSTANTIATE_TEST_SUITE_P(
    Commands, QuarnelctlChooseRefuses,
    testing::Values(
        Refusal{
            "SetWithSeveral", {"set", "@p.ini"}, ExitStatus::ChooseTracker, ListedThen(kChooseOne)},
        Refusal{
            "DefaultWithSeveral", {"default"}, ExitStatus::ChooseTracker, ListedThen(kChooseOne)},
        // A dry run shows what set would do, so it chooses as set chooses.
        Refusal{"SetDryRunWithSeveral",
                {"set", "--dry-run", "@p.ini"},
                ExitStatus::ChooseTracker,
                ListedThen(kChooseOne)},
        Refusal{"EraseWithSeveral", {"erase"}, ExitStatus::ChooseTracker, ListedThen(kChooseOne)},
        Refusal{"UpdateWithSeveral",
                {"update", "fw.bin", "fw.md5"},
                ExitStatus::ChooseTracker,
                ListedThen(kChooseOne)},
        Refusal{"ImeiOfTwo",
                {"set", "--imei", "356938035643817", "@p.ini"},
                ExitStatus::ChooseTracker,
                ListedThen("quarnelctl: 2 trackers have the IMEI 356938035643817; choose one "
                           "with --device PATH")},
        Refusal{"ImeiOfNone",
                {"erase", "--imei", "356938035643000"},
                ExitStatus::NoTracker,
                ListedThen("quarnelctl: no attached tracker has the IMEI 356938035643000")},
        Refusal{"NoTrackerAtThePath",
                {"erase", "--device", "sim/tracker7"},
                ExitStatus::NoTracker,
                {"quarnelctl: no tracker is attached at sim/tracker7"}},
        Refusal{"NotATracker",
                {"default", "--device", "sim/mouse"},
                ExitStatus::NoTracker,
                {"quarnelctl: sim/mouse is not a tracker (USB 051a:511b)"}},
        Refusal{"DeviceAndImei",
                {"erase", "--device", "sim/tracker0", "--imei", "1"},
                ExitStatus::Usage,
                {"quarnelctl: choose the tracker with --device or with --imei, not both (see "
                 "quarnelctl --help)"}},
        Refusal{"AllAndDevice",
                {"erase", "--all", "--device", "sim/tracker0"},
                ExitStatus::Usage,
                {"quarnelctl: --all works on every tracker; it does not go with --device or "
                 "--imei (see quarnelctl --help)"}},
        Refusal{"EachAndAll",
                {"set", "--each", "--all", "@p.ini"},
                ExitStatus::Usage,
                {"quarnelctl: --each waits for trackers to be plugged in; it does not go with "
                 "--all, --device or --imei (see quarnelctl --help)"}},
        Refusal{"ReportAlone",
                {"set", "--report", "r.csv", "@p.ini"},
                ExitStatus::Usage,
                {"quarnelctl: --report records a run on several trackers: it goes with --each "
                 "or --all (see quarnelctl --help)"}},
        Refusal{"ListTakesNoChoice",
                {"list", "--all"},
                ExitStatus::Usage,
                {"quarnelctl: option --all does not go with list (see quarnelctl --help)"}},
        Refusal{"GetAllWithoutPattern",
                {"get", "--all", "-o", "p.ini"},
                ExitStatus::Usage,
                {"quarnelctl: get --all writes one profile per tracker: name them with {imei} in "
                 "-o, as in -o 'profiles/{imei}.ini' (see quarnelctl get --help)"}},
        Refusal{"LogAllWithoutPattern",
                {"log", "--all", "trip.gpx"},
                ExitStatus::Usage,
                {"quarnelctl: log --all writes one file per tracker: name them with {imei}, as "
                 "in 'logs/{imei}.gpx' (see quarnelctl log --help)"}}),
    test::RowName());

// A read-only command with several trackers goes ahead on the first one found and warns on stderr.
// The second tracker is never touched.
TEST(QuarnelctlChoose, AReadWithSeveralTakesTheFirstAndSaysSo) {
    FleetRig rig(Fleet({Demo(0), Demo(1)}));
    const FleetRig::Result r = rig.Run({"info"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "IMEI: 356938035643809\nFirmware version: TRV-G12 V1.40207\n");
    EXPECT_EQ(r.err,
              "quarnelctl: warning: 2 trackers are attached; reading the first one found, "
              "sim/tracker0 (choose one with --device or --imei)\n");
    EXPECT_TRUE(rig.fleet.Tracker(1).Transcript().empty());
}

// FailOpen on write access makes even info fail here, since the expected message names writing.
// The status is CannotOpenTracker rather than SomeFailed, because only one tracker was chosen.
TEST(QuarnelctlChoose, ATrackerThatCannotBeOpenedEndsWithItsStatus) {
    FleetRig rig(Fleet({Demo(0), Demo(1)}));
    rig.fleet.Backend().FailOpen("sim/tracker1", HidAccess::Write);
    const FleetRig::Result r = rig.Run({"info", "--device", "sim/tracker1"});
    EXPECT_EQ(r.status, Code(ExitStatus::CannotOpenTracker));
    EXPECT_EQ(r.err,
              "quarnelctl: the tracker at sim/tracker1 cannot be opened for writing; to use it "
              "without root, install the udev rule (see docs/quarnelctl.md)\n");
}

// --- every tracker at once ---

// set --all on two healthy trackers and three that fail in different ways: the healthy
// ones finish exactly as when each runs alone, byte for byte and frame for frame.
TEST(QuarnelctlAll, FailingTrackersNeitherStopNorSlowNorCorruptTheOthers) {
    Scratch dir;
    const std::string profile = dir.Write("p.ini", FleetProfile());
    // Five trackers in all: two healthy ones at indices 0 and 2, plus one unplugged part way, one
    // silent and one refusing writes.
    FleetRig rig(Fleet({Demo(0), Unplugged(1), Demo(2), Silent(3), Refusing(4)}));
    const FleetRig::Result r = rig.Run({"set", "--all", profile});
    EXPECT_EQ(r.status, Code(ExitStatus::SomeFailed));

    // Each healthy tracker is compared with a lone run of the same profile. That covers the
    // exchange, its timestamps on the virtual clock, the final items, and the absence of any
    // protocol notes.
    for (size_t healthy : {0u, 2u}) {
        FleetRig alone(Fleet({Demo(healthy)}));
        ASSERT_EQ(alone.Run({"set", profile}).status, 0);
        EXPECT_EQ(Exchange(rig.fleet.Tracker(healthy)), Exchange(alone.fleet.Tracker(0)))
            << healthy;
        EXPECT_EQ(test::Times(rig.fleet.Tracker(healthy)), test::Times(alone.fleet.Tracker(0)))
            << healthy;
        EXPECT_EQ(rig.fleet.Tracker(healthy).State().items, alone.fleet.Tracker(0).State().items);
        EXPECT_TRUE(rig.fleet.Tracker(healthy).ProtocolNotes().empty());
    }

    const std::vector<std::string> out = Lines(r.out);
    // Eight lines: the two healthy trackers' own messages, then the header, then one summary row
    // per tracker in tracker order.
    ASSERT_EQ(out.size(), 8u) << r.out;
    EXPECT_EQ(out[0],
              "sim/tracker0: " + profile + " written to the tracker and read back the same.");
    EXPECT_EQ(out[1],
              "sim/tracker2: " + profile + " written to the tracker and read back the same.");
    EXPECT_EQ(out[2], "TRACKER       IMEI               TIME  RESULT");
    // A failed tracker shows "-" for its IMEI, as set never reports one for it.
    EXPECT_EQ(out[3], "sim/tracker0  356938035643809  0.21 s  OK");
    // Unplugged after its 30th command: the 31st is not taken.
    EXPECT_EQ(out[4],
              "sim/tracker1  -                0.06 s  failed (6): the tracker stopped answering: "
              "the tracker did not take the writing of SCU Phone number 10; its configuration "
              "may be partly written");
    EXPECT_EQ(out[5], "sim/tracker2  356938035643825  0.21 s  OK");
    // Silent from its 10th command: one reply time-out.
    EXPECT_EQ(out[6],
              "sim/tracker3  -                2.02 s  failed (6): the tracker stopped answering: "
              "no reply to the writing of Sleep Mode; its configuration may be partly written");
    // Its 5th write is never taken: one write time-out.
    EXPECT_EQ(out[7],
              "sim/tracker4  -                2.01 s  failed (6): the tracker stopped answering: "
              "the tracker did not take the writing of Disable Alarm; its configuration may be "
              "partly written");
    const std::vector<std::string> err = Lines(r.err);
    ASSERT_FALSE(err.empty());
    // Failures are counted in the last stderr line, 3 here.
    EXPECT_EQ(err.back(), "quarnelctl: 3 of 5 trackers failed");
    // The run took as long as its slowest tracker, not the sum of them.
    EXPECT_LT(rig.NowMs(), 2300u);
}

// One command to run with --all, and the files its healthy trackers must leave.
struct AllCase {
    const char* name;
    std::vector<std::string> args;   // "@dir" stands for the test's folder
    std::vector<std::string> files;  // each healthy tracker's output file, "{imei}" filled in
    // What the tracker unplugged part way ends with.
    std::string failed = "failed (6): the tracker stopped answering";
};

class QuarnelctlAllRuns : public testing::TestWithParam<AllCase> {};

// Replaces the first "@dir" in each argument with dir.File(""), joined directly to what follows.
// For example, "@dirp.ini" becomes dir.File("") followed by "p.ini".
std::vector<std::string> InDir(const std::vector<std::string>& args, const Scratch& dir) {
    std::vector<std::string> out;
    for (std::string a : args) {
        const size_t at = a.find("@dir");
        if (at != std::string::npos) {
            a.replace(at, 4, dir.File(""));
        }
        out.push_back(a);
    }
    return out;
}

// Every command with --all: the trackers that keep answering see exactly what they see
// when each is the only one, and write the same files; the one unplugged part way fails
// alone, and the summary says so.
TEST_P(QuarnelctlAllRuns, EachTrackerAsIfAlone) {
    // Every case gets the same folder contents, whatever its command needs: the fleet profile, a
    // 3000-byte firmware image, and an MD5 file in "digest, two spaces, name" form.
    Scratch dir;
    dir.Write("p.ini", FleetProfile());
    const std::string image(3000, '\x21');
    dir.Write("fw.bin", image);
    dir.Write("fw.md5",
              DigestText(Md5::Of(reinterpret_cast<const uint8_t*>(image.data()), image.size())) +
                  "  fw.bin\n");
    std::vector<std::string> args = InDir(GetParam().args, dir);
    // The middle tracker is unplugged after 30 commands. Its row is always the one between the two
    // OK rows.
    FleetRig rig(Fleet({Demo(0), Unplugged(1), Demo(2)}));
    const FleetRig::Result r = rig.Run(args);
    EXPECT_EQ(r.status, Code(ExitStatus::SomeFailed)) << r.err;
    const std::vector<std::string> out = Lines(r.out);
    // The summary is the last four lines: a header starting "TRACKER ", then the rows for
    // tracker0, tracker1 and tracker2. The middle row carries the case's failure text.
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(out[out.size() - 4].rfind("TRACKER ", 0), 0u);
    EXPECT_NE(out[out.size() - 3].find("  OK"), std::string::npos) << r.out;
    EXPECT_NE(out[out.size() - 2].find("  " + GetParam().failed), std::string::npos) << r.out;
    EXPECT_NE(out[out.size() - 1].find("  OK"), std::string::npos) << r.out;
    EXPECT_EQ(Lines(r.err).back(), "quarnelctl: 1 of 3 trackers failed");

    for (size_t healthy : {0u, 2u}) {
        // Each lone reference run gets a folder of its own, holding byte copies of the same three
        // files. Their outputs are then compared with the fleet run's files, not overwritten by
        // them.
        Scratch aloneDir;
        aloneDir.Write("p.ini", FleetProfile());
        aloneDir.Write("fw.bin", ReadFile(dir.File("fw.bin")));
        aloneDir.Write("fw.md5", ReadFile(dir.File("fw.md5")));
        FleetRig alone(Fleet({Demo(healthy)}));
        const FleetRig::Result a = alone.Run(InDir(GetParam().args, aloneDir));
        ASSERT_EQ(a.status, 0) << a.err;
        EXPECT_EQ(Exchange(rig.fleet.Tracker(healthy)), Exchange(alone.fleet.Tracker(0)));
        EXPECT_EQ(test::Times(rig.fleet.Tracker(healthy)), test::Times(alone.fleet.Tracker(0)));
        for (std::string file : GetParam().files) {
            // Fills "{imei}" (6 characters) with the healthy tracker's IMEI. That yields the file
            // name both runs must have produced.
            file.replace(file.find("{imei}"), 6, sim::DemoImei(healthy));
            EXPECT_EQ(ReadFile(dir.File(file)), ReadFile(aloneDir.File(file))) << file;
            // Requiring a non-empty file stops two missing or empty files from passing as equal.
            EXPECT_FALSE(ReadFile(dir.File(file)).empty()) << file;
        }
    }
}

// Each case gives its args and expected files. Only Default overrides the failure text, since its
// tracker fails with a different code.
INSTANTIATE_TEST_SUITE_P(
    Commands, QuarnelctlAllRuns,
    testing::Values(AllCase{"Info", {"info", "--all"}, {}},
                    AllCase{"Get", {"get", "--all", "-o", "@dir{imei}.ini"}, {"{imei}.ini"}},
                    AllCase{"Set", {"set", "--all", "@dirp.ini"}, {}},
                    // Set Default's read opens the tracker again, and finds it gone.
                    AllCase{"Default",
                            {"default", "--all"},
                            {},
                            "failed (3): USB CONNECT FAILURE: the tracker at sim/tracker1 is "
                            "gone"},
                    AllCase{"LogCsv", {"log", "--all", "@dirlog-{imei}.csv"}, {"log-{imei}.csv"}},
                    AllCase{"LogKml", {"log", "--all", "@dir{imei}.kml"}, {"{imei}.kml"}},
                    AllCase{"Erase", {"erase", "--all"}, {}},
                    AllCase{"Update", {"update", "--all", "@dirfw.bin", "@dirfw.md5"}, {}}),
    test::RowName());

// With --all, each tracker's own output lines carry its path as a prefix. Status 0 comes only when
// every tracker succeeds.
TEST(QuarnelctlAll, PrefixesEachTrackersOwnLinesAndSucceedsWhenAllDo) {
    FleetRig rig(Fleet({Demo(0), Demo(1)}));
    const FleetRig::Result r = rig.Run({"info", "--all"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.out), (std::vector<std::string>{
                                "sim/tracker0: IMEI: 356938035643809",
                                "sim/tracker0: Firmware version: TRV-G12 V1.40207",
                                "sim/tracker1: IMEI: 356938035643817",
                                "sim/tracker1: Firmware version: TRV-G12 V1.40207",
                                "TRACKER       IMEI               TIME  RESULT",
                                "sim/tracker0  356938035643809  0.11 s  OK",
                                "sim/tracker1  356938035643817  0.11 s  OK",
                            }));
    // Not on a terminal: one plain line per tracker as it ends (its order is the threads').
    std::vector<std::string> err = Lines(r.err);
    // The per-tracker end lines arrive in whatever order the threads finish, so they are sorted
    // before comparing.
    std::sort(err.begin(), err.end());
    EXPECT_EQ(err, (std::vector<std::string>{"sim/tracker0: OK", "sim/tracker1: OK"}));
}

TEST(QuarnelctlAll, DiffSaysWhichTrackersDifferAndEndsWithItsOwnStatus) {
    sim::SimState other = Demo(1);
    // Item {0, 6} shows up in diff as ring_counter. '9' makes it differ from the profile's 3 on
    // this one tracker only.
    other.items[{0, 6}] = {'9'};
    FleetRig rig(Fleet({Demo(0), other}));
    Scratch dir;
    const std::string file = dir.Write("fleet.ini", kSample);
    const FleetRig::Result r = rig.Run({"diff", "--all", file});
    // When trackers only differ and none fails, the run ends with ValuesDiffer. The differing row
    // shows "differs (12)".
    EXPECT_EQ(r.status, Code(ExitStatus::ValuesDiffer)) << r.err;
    EXPECT_EQ(Lines(r.out), (std::vector<std::string>{
                                "sim/tracker0: The tracker holds every value of " + file + ".",
                                "sim/tracker1: [system] ring_counter: tracker 9, profile 3",
                                "TRACKER       IMEI               TIME  RESULT",
                                "sim/tracker0  356938035643809  0.11 s  OK",
                                "sim/tracker1  356938035643817  0.11 s  differs (12): 1 value "
                                "differs from " +
                                    file,
                            }));
    EXPECT_EQ(Lines(r.err).back(), "quarnelctl: 1 of 2 trackers differ from the profile");

    // A tracker that fails makes it a failed run, whatever the others hold.
    FleetRig mixed(Fleet({Demo(0), other, Silent(2)}));
    const FleetRig::Result m = mixed.Run({"diff", "--all", file});
    EXPECT_EQ(m.status, Code(ExitStatus::SomeFailed)) << m.err;
    EXPECT_EQ(Lines(m.err).back(), "quarnelctl: 1 of 3 trackers failed, 1 differ");
}

TEST(QuarnelctlAll, SetDryRunWritesToNoTracker) {
    FleetRig rig(Fleet({Demo(0), Demo(1)}));
    Scratch dir;
    const std::string file = dir.Write("fleet.ini", FleetProfile());
    const FleetRig::Result r = rig.Run({"set", "--dry-run", "--all", file});
    ASSERT_EQ(r.status, 0) << r.err;
    for (size_t i = 0; i < rig.fleet.Size(); ++i) {
        // FleetPath(i) is the "sim/trackerN" path each output line is prefixed with.
        const std::string path = sim::FleetPath(i);
        // The dry run prints each change per tracker, for example sms_interval 600 on the tracker
        // against 900 in the profile, then a count of 2 changes.
        EXPECT_TRUE(Has(r.out, path + ": [system] sms_interval: tracker 600, profile 900"))
            << r.out;
        EXPECT_TRUE(Has(r.out, path + ": " + file + ": set would change 2 values on the tracker"))
            << r.out;
        // A dry run may read but never write. Every payload to every tracker must be a Get
        // Parameter.
        for (const auto& payload : test::SentPayloads(rig.fleet.Tracker(i))) {
            EXPECT_EQ(payload[0], OP_GET) << "tracker " << i;
        }
    }
}

TEST(QuarnelctlAll, RedrawsOneLinePerTrackerOnATerminal) {
    FleetRig rig(Fleet({Demo(0), Demo(1), Silent(2)}));
    // Makes stderr behave as a terminal, so progress is redrawn in place instead of being printed
    // as plain lines.
    rig.terminal = true;
    const FleetRig::Result r = rig.Run({"erase", "--all"});
    EXPECT_EQ(r.status, Code(ExitStatus::SomeFailed));
    // Each drawing after the first goes back up over the three lines.
    const size_t last = r.err.rfind("\x1b[3A");
    ASSERT_NE(last, std::string::npos) << r.err;
    // From the last redraw up to the summary line, the tracker lines must show only final results:
    // two OK and the silent tracker's code 6.
    EXPECT_EQ(r.err.substr(last, r.err.find("quarnelctl:") - last),
              "\x1b[3A"
              "\r\x1b[2Ksim/tracker0  OK\n"
              "\r\x1b[2Ksim/tracker1  OK\n"
              "\r\x1b[2Ksim/tracker2  failed (6)\n");
    // The bar is 20 cells wide. At 50 % it is 10 '#' and 10 '-', and such a frame must appear for
    // tracker1 at some point.
    EXPECT_NE(r.err.find("\r\x1b[2Ksim/tracker1  [##########----------]  50 %\n"),
              std::string::npos);
    // stderr must begin with the first drawing, tracker0 at 0 % with an empty bar.
    EXPECT_EQ(r.err.rfind("\r\x1b[2Ksim/tracker0  [--------------------]   0 %\n", 0), 0u);
}

// Not a terminal: a long command reports each tracker's progress in steps of 10 %, one prefixed
// line per step, ending in OK.
TEST(QuarnelctlAll, ShowsTenthsOfALongCommandInPlainLines) {
    Scratch dir;
    FleetRig rig(Fleet({Demo(0), Demo(1)}));
    const FleetRig::Result r = rig.Run({"log", "--all", dir.File("{imei}.csv")});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* tracker : {"sim/tracker0", "sim/tracker1"}) {
        std::string mine;
        for (const std::string& line : Lines(r.err)) {
            // Keeps only this tracker's lines, drops the "path: " prefix, and joins them with "|".
            // Order is kept within a tracker even when the threads interleave.
            if (line.rfind(std::string(tracker) + ": ", 0) == 0) {
                mine += line.substr(line.find(": ") + 2) + "|";
            }
        }
        EXPECT_EQ(mine, "10 %|20 %|30 %|40 %|50 %|60 %|70 %|80 %|90 %|100 %|OK|") << tracker;
    }
}

// Two trackers that report one IMEI: the first to name its file gets it (both finish their
// reads at the same moment, so which one that is, is the threads' affair); the other fails
// and says whose file it is.
TEST(QuarnelctlAll, NeverPutsTwoTrackersIntoOneFile) {
    Scratch dir;
    sim::SimState noImei = Demo(2);
    // "a/b" holds a slash, so it cannot be used as a file name. This tracker must fail instead of
    // writing outside the folder.
    noImei.items[{0, 0}] = {'a', '/', 'b'};
    // tracker0 and tracker1 are both Demo(1) and report the same IMEI, so only one of them may
    // write the file.
    FleetRig rig(Fleet({Demo(1), Demo(1), noImei}));
    const FleetRig::Result r = rig.Run({"get", "--all", "-o", dir.File("{imei}.ini")});
    EXPECT_EQ(r.status, Code(ExitStatus::SomeFailed));
    const std::vector<std::string> out = Lines(r.out);
    ASSERT_EQ(out.size(), 5u) << r.out;
    const std::string file = dir.File("356938035643817.ini");
    // Whichever tracker printed the one "profile written" line won. The assertions that follow are
    // mirrored for either outcome.
    const bool firstWon = out[0].rfind("sim/tracker0: ", 0) == 0;
    const std::string winner = firstWon ? "sim/tracker0" : "sim/tracker1";
    const std::string loser = firstWon ? "sim/tracker1" : "sim/tracker0";
    EXPECT_EQ(out[0], winner + ": profile written to " + file);
    // Summary rows stay in tracker order, after the message line and the header. The winner's row
    // is at index 2 if it is tracker0, else at index 3.
    EXPECT_EQ(out[firstWon ? 2 : 3], winner + "  356938035643817  0.11 s  OK");
    EXPECT_EQ(out[firstWon ? 3 : 2], loser + "  356938035643817  0.11 s  failed (4): " + file +
                                         " is the file of the tracker at " + winner +
                                         " already: both report the IMEI 356938035643817");
    EXPECT_EQ(out[4],
              "sim/tracker2  a/b              0.11 s  failed (4): the tracker's IMEI "
              "\"a/b\" cannot name a file");
    // The file must be a whole profile that passes its checksum and carries the shared IMEI. A mix
    // of two trackers' writes would not pass.
    EXPECT_EQ(CheckProfile(ReadFile(file), ChecksumRule::Enforce).profile.imei, u"356938035643817");
    // Only one file may exist in the folder. The loser and the "a/b" tracker leave nothing behind,
    // not even a partial file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("")),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(QuarnelctlAll, SaysSoWhenNoTrackerIsAttached) {
    FleetRig rig(Fleet({Demo(0)}));
    rig.fleet.Backend().Unplug("sim/tracker0");
    // default --all with no tracker ends in NoTracker. Its message differs from the one list gives
    // for the same case.
    const FleetRig::Result r = rig.Run({"default", "--all"});
    EXPECT_EQ(r.status, Code(ExitStatus::NoTracker));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "quarnelctl: USB CONNECT FAILURE: no tracker (USB 051a:511b) was found\n");
}

TEST(QuarnelctlAll, RecordsEveryTrackerOfASetInTheReport) {
    Scratch dir;
    const std::string profile = dir.Write("p.ini", FleetProfile());
    const std::string report = dir.File("record.csv");
    FleetRig rig(Fleet({Demo(0), Silent(1)}));
    EXPECT_EQ(rig.Run({"set", "--all", "--report", report, profile}).status,
              Code(ExitStatus::SomeFailed));
    // Both report rows carry the profile's checksum as CheckProfile computes it, whether the
    // tracker succeeded or not.
    const std::string checksum = CheckProfile(FleetProfile(), ChecksumRule::Enforce).checksum;
    std::vector<std::string> rows = Lines(ReadFile(report));
    ASSERT_EQ(rows.size(), 3u);
    // The header stays first and the two data rows are sorted, since threads decide their order.
    // The failed row has an empty IMEI, and ',' sorts before any digit, so it comes first.
    std::sort(rows.begin() + 1, rows.end());
    // Rows end in "\r\n". Lines splits only at '\n', so each row keeps its '\r'.
    EXPECT_EQ(rows[0], "time_utc,imei,firmware_version,profile,profile_checksum,result\r");
    // Set never got to read the silent tracker's IMEI.
    EXPECT_EQ(rows[1], "2024-06-01T12:00:00Z,,," + profile + "," + checksum +
                           ",failed (6): the tracker stopped answering: no reply to the writing "
                           "of Sleep Mode; its configuration may be partly written\r");
    EXPECT_EQ(rows[2], "2024-06-01T12:00:00Z,356938035643809,TRV-G12 V1.40207," + profile + "," +
                           checksum + ",OK\r");
}

// --- the provisioning station ---

sim::FleetTracker Plugged(size_t index, sim::SimState state, std::vector<sim::PlugSpan> spans) {
    // One tracker of the station's fleet: its path, its state, and the spans of virtual time while
    // it is plugged in.
    return sim::FleetTracker{sim::FleetPath(index), std::move(state), std::move(spans)};
}

// A span during which the tracker is plugged in, given in milliseconds as [atMs, untilMs).
sim::PlugSpan Span(uint64_t atMs, uint64_t untilMs) {
    return sim::PlugSpan{atMs, untilMs};
}

// One cable and a pile of boxes: A is written; B is plugged in (into a hub) while A is
// being written and written alongside it; C is pulled out while it is written; A comes back
// after it was unplugged and is written again. The station ends when nothing more can
// happen, as after Ctrl+C, with its summary.
TEST(QuarnelctlStation, WritesEachTrackerPluggedInAcrossPlugsAndUnplugs) {
    Scratch dir;
    const std::string profile = dir.Write("p.ini", FleetProfile());
    const std::string report = dir.File("record.csv");
    sim::FleetSetup setup;
    // A is in for two spans, B joins at 100 ms while A is being written, and C stays for only 150
    // ms.
    setup.trackers = {Plugged(0, Demo(0), {Span(0, 3000), Span(7000, 8000)}),
                      Plugged(1, Demo(1), {Span(100, 4000)}),
                      Plugged(2, Demo(2), {Span(5000, 5150)})};
    FleetRig rig(setup);
    const FleetRig::Result r = rig.Run({"set", "--each", "--report", report, profile});
    EXPECT_EQ(r.status, Code(ExitStatus::SomeFailed)) << r.err;
    // The station ran until nothing more could happen, then stopped as on one Ctrl+C. Exactly one
    // interrupt was caught.
    EXPECT_EQ(rig.interruptsCaught.load(), 1);

    const std::vector<std::string> out = Lines(r.out);
    // Nine lines: four result lines, one per plug-in (A twice), then the header and four summary
    // rows. C's row is not checked.
    ASSERT_EQ(out.size(), 9u) << r.out;
    EXPECT_EQ(out[0], "356938035643809  OK");
    EXPECT_EQ(out[1], "356938035643817  OK");
    // Pulled out 150 ms after it was plugged in: read, and part way through the writing.
    EXPECT_EQ(out[2],
              "356938035643825  failed (6): the tracker stopped answering: the tracker did not "
              "take the writing of SCU Phone number 2; its configuration may be partly written");
    EXPECT_EQ(out[3], "356938035643809  OK");
    EXPECT_EQ(out[4], "TRACKER       IMEI               TIME  RESULT");
    EXPECT_EQ(out[5], "sim/tracker0  356938035643809  0.32 s  OK");
    EXPECT_EQ(out[6], "sim/tracker1  356938035643817  0.32 s  OK");
    EXPECT_EQ(out[8], "sim/tracker0  356938035643809  0.32 s  OK");
    // A's two plug-ins count as two trackers, so the total is 4.
    EXPECT_EQ(Lines(r.err).back(), "quarnelctl: 1 of 4 trackers failed");

    // B's exchange began while A's was under way, and is the one B has alone.
    const std::vector<uint64_t> a = test::Times(rig.fleet.Tracker(0));
    const std::vector<uint64_t> b = test::Times(rig.fleet.Tracker(1));
    ASSERT_FALSE(b.empty());
    // A's times hold two sessions of equal length, so index size/2 - 1 is the last command of its
    // first session. B's first command coming earlier shows the two were written side by side.
    EXPECT_LT(b.front(), a[a.size() / 2 - 1]);
    sim::FleetSetup justB;
    justB.trackers = {Plugged(1, Demo(1), {Span(100, 4000)})};
    FleetRig alone(justB);
    ASSERT_EQ(alone.Run({"set", "--each", profile}).status, 0);
    // B's exchange and timings match a station with B alone plugged in at the same moment. A's
    // work alongside it changed nothing.
    EXPECT_EQ(Exchange(rig.fleet.Tracker(1)), Exchange(alone.fleet.Tracker(0)));
    EXPECT_EQ(test::Times(rig.fleet.Tracker(1)), test::Times(alone.fleet.Tracker(0)));
    // A was identified, written and read back twice; each time it ended up with the profile.
    EXPECT_EQ(rig.fleet.Tracker(0).ClosingWrites(), 2u);
    // Both of A's sessions have the same length. This fixes the total number of timed exchanges
    // from the read and write transaction counts.
    EXPECT_EQ(a.size(), 2 * 2 * (2 * ReadTransactionCount() + WriteTransactionCount()));

    const std::vector<std::string> rows = Lines(ReadFile(report));
    // Five rows: the header plus one per plug-in.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(
        rows[1].rfind("2024-06-01T12:00:00Z,356938035643809,TRV-G12 V1.40207," + profile + "," +
                          CheckProfile(FleetProfile(), ChecksumRule::Enforce).checksum + ",OK\r",
                      0),
        0u);
    // C's IMEI and firmware were read before it was pulled out, so its failed row still names
    // them, unlike the silent tracker in set --all.
    EXPECT_NE(rows[3].find(",356938035643825,TRV-G12 V1.40207,"), std::string::npos);
    EXPECT_NE(rows[3].find(",failed (6): the tracker stopped answering"), std::string::npos);
}

TEST(QuarnelctlStation, RingsTheBellOnEachResultOnATerminal) {
    Scratch dir;
    const std::string profile = dir.Write("p.ini", FleetProfile());
    // No plug spans are given, and both trackers are written at once. The refusing one fails at
    // its 5th write.
    FleetRig rig(Fleet({Demo(0), Refusing(1)}));
    rig.terminal = true;
    const FleetRig::Result r = rig.Run({"set", "--each", profile});
    EXPECT_EQ(r.status, Code(ExitStatus::SomeFailed));
    // Each result rings the bell once: one OK and one failure make two.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\a'), 2);
    // A hub full of trackers: all written at once.
    EXPECT_EQ(rig.fleet.Tracker(0).ClosingWrites(), 1u);
    // Two sequential runs would take longer than 3000 ms. Staying under that shows the trackers
    // were handled together.
    EXPECT_LT(rig.NowMs(), 3000u) << r.out << r.err;
}

TEST(QuarnelctlStation, RefusesABadProfileBeforeAnyTracker) {
    Scratch dir;
    std::string damaged = FleetProfile();
    // Changing one value after sealing breaks the profile's checksum.
    damaged.replace(damaged.find("= 900"), 5, "= 901");
    const std::string profile = dir.Write("p.ini", damaged);
    const std::string report = dir.File("record.csv");
    FleetRig rig(Fleet({Demo(0), Demo(1)}));
    const FleetRig::Result r = rig.Run({"set", "--each", "--report", report, profile});
    EXPECT_EQ(r.status, Code(ExitStatus::ProfileRefused));
    // The profile is checked before anything else. No tracker side is opened, no command is sent,
    // and the report file is never created.
    EXPECT_EQ(rig.sidesOpened, 0);
    EXPECT_TRUE(rig.fleet.Tracker(0).Transcript().empty());
    EXPECT_TRUE(rig.fleet.Tracker(1).Transcript().empty());
    EXPECT_FALSE(std::filesystem::exists(report));
}

TEST(QuarnelctlStation, StopsOnCtrlCAfterTheTrackersBeingWritten) {
    Scratch dir;
    const std::string profile = dir.Write("p.ini", FleetProfile());
    sim::FleetSetup setup;
    // tracker0 is in from the start and never leaves. tracker1 arrives only at 20000 ms, long
    // after the interrupt.
    setup.trackers = {Plugged(0, Demo(0), {sim::PlugSpan{0, std::nullopt}}),
                      Plugged(1, Demo(1), {sim::PlugSpan{20000, std::nullopt}})};
    FleetRig rig(setup);
    sim::VirtualClock& clock = *rig.fleet.Virtual();
    // The interrupt reads as raised once the virtual clock reaches 5,000,000 µs, which is 5000 ms.
    rig.interrupted = [&clock] { return clock.NowUs() >= 5'000'000; };
    const FleetRig::Result r = rig.Run({"set", "--each", profile});
    // Stopping on Ctrl+C after every tracker in progress has finished is a success: the status is
    // 0.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.out),
              (std::vector<std::string>{"356938035643809  OK",
                                        "TRACKER       IMEI               TIME  RESULT",
                                        "sim/tracker0  356938035643809  0.32 s  OK"}));
    EXPECT_TRUE(rig.fleet.Tracker(1).Transcript().empty());
    // The station stops within 300 ms of the interrupt at 5000 ms and does not wait for tracker1.
    EXPECT_LT(rig.NowMs(), 5300u);
}

TEST(QuarnelctlStation, WillNotStartWithoutItsRecord) {
    Scratch dir;
    const std::string profile = dir.Write("p.ini", FleetProfile());
    FleetRig rig(Fleet({Demo(0)}));
    // A report in a folder that does not exist fails before any tracker is opened, and the
    // system's error text is passed on.
    const FleetRig::Result r =
        rig.Run({"set", "--each", "--report", dir.File("no/such/record.csv"), profile});
    EXPECT_EQ(r.status, Code(ExitStatus::FileError));
    EXPECT_TRUE(Has(r.err, "No such file or directory")) << r.err;
    EXPECT_EQ(rig.sidesOpened, 0);
    EXPECT_TRUE(rig.fleet.Tracker(0).Transcript().empty());
}

TEST(QuarnelctlStation, AppendsToAnEarlierRecordAndQuotesWhatNeedsIt) {
    Scratch dir;
    Profile p = test::SampleProfile();
#ifdef _WIN32
    // Windows file names cannot hold a double quote; the comma alone asks for quotes.
    const char* const name = "a,b.ini";
    // Without a double quote, the comma alone makes the field quoted and nothing needs doubling.
    const char* const quoted = "a,b.ini";
#else
    const char* const name = "a,\"b\".ini";
    // CSV doubles each quote inside a field. a,"b".ini becomes a,""b"".ini, and the field is then
    // enclosed in quotes.
    const char* const quoted = "a,\"\"b\"\".ini";
#endif
    const std::string profile = dir.Write(name, FormatProfile(p));
    // An existing record is appended to. No header is added to it, so two rows remain.
    const std::string report = dir.Write("record.csv", "earlier row\r\n");
    FleetRig rig(Fleet({Demo(0)}));
    ASSERT_EQ(rig.Run({"set", "--each", "--report", report, profile}).status, 0);
    const std::vector<std::string> rows = Lines(ReadFile(report));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "earlier row\r");
    EXPECT_NE(rows[1].find(",\"" + dir.File(quoted) + "\","), std::string::npos) << rows[1];
}

// A station stopped while it appended a row (killed, or the power lost) leaves that row cut
// short: the next one removes it, says so, and goes on with whole rows.
struct CutRecord {
    // One record as a stopped station could leave it. An empty `removed` means nothing was cut
    // short.
    const char* name;
    const char* before;  // the record as the stopped station left it
    const char* kept;    // what remains of it
    const char* removed;
};

class QuarnelctlStationRecord : public ::testing::TestWithParam<CutRecord> {};

TEST_P(QuarnelctlStationRecord, LosesARowCutShortAndKeepsTheWholeOnes) {
    const CutRecord& c = GetParam();
    Scratch dir;
    const std::string profile = dir.Write("p.ini", FleetProfile());
    const std::string report = dir.Write("record.csv", c.before);
    FleetRig rig(Fleet({Demo(0)}));
    const FleetRig::Result r = rig.Run({"set", "--each", "--report", report, profile});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string rows = ReadFile(report);
    // What survives must be exactly `kept`, and exactly one new row follows it, for tracker0 with
    // result OK.
    ASSERT_EQ(rows.rfind(c.kept, 0), 0u) << rows;
    const std::vector<std::string> added = Lines(rows.substr(std::string(c.kept).size()));
    ASSERT_EQ(added.size(), 1u) << rows;
    EXPECT_EQ(added[0].rfind("2024-06-01T12:00:00Z,356938035643809,", 0), 0u) << added[0];
    EXPECT_TRUE(added[0].ends_with(",OK\r")) << added[0];
    // With nothing to remove, there must be no cut-short warning at all.
    if (*c.removed == '\0') {
        EXPECT_EQ(r.err.find("cut short"), std::string::npos) << r.err;
    } else {
        EXPECT_NE(r.err.find("quarnelctl: warning: " + report +
                             " ended in a row cut short (a run was stopped while it wrote it); "
                             "it was removed: " +
                             c.removed),
                  std::string::npos)
            << r.err;
    }
}

// The cases cover whole rows, a row cut in its middle, a row cut just before its line feed (ending
// in "\r", still removed whole), and a header cut short, which is rewritten in full.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuarnelctlStationRecord,
    ::testing::Values(
        CutRecord{"WholeRowsStayAsTheyAre",
                  "time_utc,imei,firmware_version,profile,profile_checksum,result\r\nrow\r\n",
                  "time_utc,imei,firmware_version,profile,profile_checksum,result\r\nrow\r\n", ""},
        CutRecord{"ARowCutShort",
                  "time_utc,imei,firmware_version,profile,profile_checksum,result\r\nrow\r\n"
                  "2024-06-01T11:59:00Z,3569380356438",
                  "time_utc,imei,firmware_version,profile,profile_checksum,result\r\nrow\r\n",
                  "2024-06-01T11:59:00Z,3569380356438"},
        CutRecord{"ARowCutBeforeItsLineFeed",
                  "time_utc,imei,firmware_version,profile,profile_checksum,result\r\nrow\r",
                  "time_utc,imei,firmware_version,profile,profile_checksum,result\r\n", "row\r"},
        CutRecord{"TheHeaderCutShort", "time_utc,imei,firm",
                  "time_utc,imei,firmware_version,profile,profile_checksum,result\r\n",
                  "time_utc,imei,firm"}),
    test::RowName());

// --- simulated fleets from the command line ---

TEST(QuarnelctlDemoFleet, DemoNGivesNTrackersWithTheirOwnImeis) {
    // Runs the CLI directly instead of through the rig. --demo 3 must build three demonstration
    // trackers with the IMEIs the rig's Demo gives.
    std::ostringstream out;
    std::ostringstream err;
    cli::CliEnvironment env{out, err};
    ASSERT_EQ(cli::RunQuarnelctl({"--demo", "3", "list"}, env), 0) << err.str();
    EXPECT_EQ(out.str(),
              "sim/tracker0  356938035643809  TRV-G12 V1.40207\n"
              "sim/tracker1  356938035643817  TRV-G12 V1.40207\n"
              "sim/tracker2  356938035643825  TRV-G12 V1.40207\n");
}

TEST(QuarnelctlDemoFleet, AStateFileOfSeveralTrackersIsLoadedAndSavedWhole) {
    Scratch dir;
    // Two trackers, each with a one-point log. The second has its own path and a no_reply fault
    // rule, and the first gets the default path sim/tracker0.
    const std::string state = dir.Write("fleet.json", R"({"trackers": [
        {"items": {"imei": "111111111111111"},
         "log": [{"time": "2014-02-07 08:05:09", "latitude": 22.63, "longitude": 120.3}]},
        {"path": "hub/port2", "items": {"imei": "222222222222222"},
         "log": [{"time": "2014-02-07 08:05:29", "latitude": 22.64, "longitude": 120.3}],
         "faults": {"rules": [{"kind": "no_reply", "group": 0, "op": 1, "from": 3}]}}
    ]})");
    std::ostringstream out;
    std::ostringstream err;
    cli::CliEnvironment env{out, err};
    // The same file is loaded and then overwritten with the state after the erase. With one
    // tracker failing, the run is SomeFailed.
    EXPECT_EQ(cli::RunQuarnelctl({"--state", state, "--save-state", state, "erase", "--all"}, env),
              Code(ExitStatus::SomeFailed));
    EXPECT_TRUE(Has(out.str(), "sim/tracker0  111111111111111")) << out.str();
    // The faulty tracker's summary row shows "-" for its IMEI, as failed trackers do elsewhere.
    EXPECT_TRUE(Has(out.str(), "hub/port2     -")) << out.str();
    sim::FleetSetup saved;
    std::string error;
    // Reloading the saved file checks it was saved whole: both trackers, the second one's path and
    // fault rule, and each log as the erase left it.
    ASSERT_TRUE(sim::LoadSimFleet(state, saved, error)) << error;
    ASSERT_EQ(saved.trackers.size(), 2u);
    EXPECT_EQ(saved.trackers[1].path, "hub/port2");
    EXPECT_EQ(saved.trackers[1].state.faults.rules.size(), 1u);
    // The erased tracker's log was saved empty. The failing tracker's log was not erased.
    EXPECT_TRUE(saved.trackers[0].state.log.empty());
    EXPECT_FALSE(saved.trackers[1].state.log.empty());
}

}  // namespace
}  // namespace quarnel
