// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// quarnelctl diff and set --dry-run against a simulated tracker: the list of values that
// differ, the statuses, and that nothing but reading commands reaches the tracker.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cli/cli_rig.h"
#include "cli/exit_status.h"
#include "params/param_catalogue.h"
#include "profile/profile_samples.h"
#include "profile/profile_write.h"
#include "sim/sim_state.h"
#include "support/row_name.h"
#include "support/text_lines.h"

namespace quarnel {
namespace {

using test::PrintTo;

using cli::ExitStatus;
using test::CliRig;
using test::Lines;
using test::Scratch;

// Turns an exit status into the int that CliRig reports, so results can be compared against the
// enum values.
int Code(ExitStatus s) {
    return static_cast<int>(s);
}

// The sample profile as text, formatted once; each test writes it, or an edited copy, to a scratch
// file before running diff or set.
const std::string kSample = FormatProfile(test::SampleProfile());

// Copies the string's characters into bytes, the form the simulated tracker's items hold; no
// terminator is added, so "9" becomes the single byte '9'.
std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Whether any command sent to the tracker changes it (op 2, OP_SET).
bool SentAnyWrite(sim::SimTracker& tracker) {
    // Only the first byte of each payload is looked at; at() throws on an empty payload instead of
    // reading past it.
    for (const std::vector<uint8_t>& payload : test::SentPayloads(tracker)) {
        if (payload.at(0) == 2) {
            return true;
        }
    }
    return false;
}

// The demonstration tracker (whose configuration is the sample profile's) changed in one
// or more places, and the lines diff must print for them.
struct TrackerChange {
    // Name of the instantiated case, used by RowName to label it.
    const char* name;
    // Applied to the demo state before the rig is built, so the tracker starts out differing from
    // the unedited sample profile.
    std::function<void(sim::SimState&)> change;
    // Lines diff must print on standard output, in order; an empty list means the tracker matches
    // and diff must say so with status 0.
    std::vector<std::string> lines;
};

class QuarnelctlDiffLists : public testing::TestWithParam<TrackerChange> {};

// The profile file is never edited here; every difference comes from the tracker side, and the
// test also checks that diff only reads.
TEST_P(QuarnelctlDiffLists, EveryValueThatDiffersAndNothingElse) {
    const TrackerChange& c = GetParam();
    sim::SimState state = sim::DemoState();
    c.change(state);
    CliRig rig(state);
    Scratch dir;
    const std::string file = dir.Write("fleet.ini", kSample);

    const CliRig::Result r = rig.Run({"diff", file});

    std::vector<std::string> expected = c.lines;
    if (c.lines.empty()) {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "The tracker holds every value of " + file + ".\n");
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_EQ(r.status, Code(ExitStatus::ValuesDiffer)) << r.err;
        EXPECT_EQ(Lines(r.out), c.lines);
        const std::string n = std::to_string(c.lines.size());
        EXPECT_EQ(r.err, "quarnelctl: " + n +
                             (c.lines.size() == 1 ? " value differs" : " values differ") +
                             " from " + file + "\n");
    }
    // Whether or not values differ, diff must send exactly as many commands as a full read and
    // none of them a write.
    EXPECT_EQ(test::SentPayloads(rig.tracker).size(), ReadTransactionCount());
    EXPECT_FALSE(SentAnyWrite(rig.tracker));
}

INSTANTIATE_TEST_SUITE_P(
    Trackers, QuarnelctlDiffLists,
    testing::Values(
        TrackerChange{"SameAsTheProfile", [](sim::SimState&) {}, {}},
        TrackerChange{"Text",
                      [](sim::SimState& s) {
                          // Per the expected line this item prints as [gprs] apn, and a different
                          // text yields exactly one line for it.
                          s.items[{1, 0}] = Bytes("other.apn");
                      },
                      {"[gprs] apn: tracker other.apn, profile internet.emome.net"}},
        TrackerChange{"EmptyText",
                      [](sim::SimState& s) {
                          // An empty value is printed as "" in quotes, so an emptied field stays
                          // visible in the line.
                          s.items[{1, 1}] = {};
                      },
                      {"[gprs] user: tracker \"\", profile fleet"}},
        TrackerChange{"DigitsText",
                      [](sim::SimState& s) {
                          s.items[{0, 6}] = Bytes("9");
                      },
                      {"[system] ring_counter: tracker 9, profile 3"}},
        TrackerChange{"SwitchMask",
                      [](sim::SimState& s) {
                          // One flipped byte yields two lines, one per switch, each shown as on or
                          // off rather than as the mask.
                          s.items[{0, 9}][0] ^= 0x05;  // Burglar and Geo Fence turned over
                      },
                      {"[security_sms] burglar: tracker off, profile on",
                       "[security_sms] geo_fence: tracker on, profile off"}},
        TrackerChange{"SleepSchedule",
                      [](sim::SimState& s) {
                          // Two fields inside the same item each get a line of their own, named by
                          // field, not by item.
                          s.items[{0, 11}][0] = 22;  // sleep hour
                          s.items[{0, 11}][12] = 1;  // mode: light sleep
                      },
                      {"[sleep] sleep_hour: tracker 22, profile 23",
                       "[sleep] mode: tracker light_sleep, profile deep_sleep"}},
        TrackerChange{"Transport",
                      [](sim::SimState& s) {
                          // The value is a '0' character followed by three zero bytes; per the
                          // expected line it reads back as tcp against the profile's udp.
                          s.items[{1, 7}] = {'0', 0, 0, 0};
                      },
                      {"[server] transport: tracker tcp, profile udp"}},
        TrackerChange{"PhoneList",
                      [](sim::SimState& s) { s.phoneLists[1][1] = "112"; },
                      {"[phones] sos: tracker \"+886933221100,112,\", profile \"+886933221100,\""}},
        TrackerChange{"SeveralSectionsInKeyOrder",
                      [](sim::SimState& s) {
                          // The edits are made phones, access, system, yet the lines come out
                          // system, access, phones: diff prints in key order, not in the order of
                          // the changes.
                          s.phoneLists[2] = {};
                          s.items[{2, 1}] = Bytes("0000");
                          s.items[{0, 1}] = Bytes("60");
                      },
                      {"[system] sms_interval: tracker 60, profile 600",
                       "[access] password: tracker 0000, profile 4821",
                       "[phones] sms: tracker \"\", profile "
                       "\"+886912345678,0917654321,+886955667788,\""}}),
    test::RowName());

// A profile spelled differently from what set writes, but reading back to the same values, must
// compare equal with status 0.
TEST(QuarnelctlDiff, ComparesAsAReadShowsAWrittenValue) {
    CliRig rig(sim::DemoState());
    Scratch dir;
    // What set would write and read back the same: a leading zero of a time, an empty
    // entry and a missing last comma of a phone list.
    std::string text = test::Replaced(kSample, "sleep_sec = 0", "sleep_sec = 00");
    // Moving the comma to the front gives an empty first entry and no trailing comma, two
    // spellings that set's read-back drops.
    text = test::Replaced(text, "sos = +886933221100,", "sos = ,+886933221100");
    const std::string file = dir.Write("p.ini", text);
    // Sealing recomputes the checksum after the edits; without it diff would refuse the file, as
    // the next test shows.
    ASSERT_EQ(rig.Run({"seal", file}).status, 0);
    const CliRig::Result r = rig.Run({"diff", file});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST(QuarnelctlDiff, RefusesWhatSetRefusesAndLooksForNoTracker) {
    CliRig rig(sim::DemoState());
    Scratch dir;
    // Changing one value without resealing leaves the checksum stale; the forced output shows this
    // "= 600" is sms_interval.
    const std::string file = dir.Write("p.ini", test::Replaced(kSample, "= 600", "= 601"));
    const CliRig::Result r = rig.Run({"diff", file});
    EXPECT_EQ(r.status, Code(ExitStatus::ProfileRefused));
    EXPECT_NE(r.err.find("checksum does not match"), std::string::npos) << r.err;
    // The refusal comes before any tracker is opened.
    EXPECT_EQ(rig.trackerSidesOpened, 0);

    // With --force the stale checksum only warns on standard error, and the one edited value is
    // the only difference listed.
    const CliRig::Result forced = rig.Run({"diff", "--force", file});
    EXPECT_EQ(forced.status, Code(ExitStatus::ValuesDiffer)) << forced.err;
    EXPECT_EQ(Lines(forced.out),
              std::vector<std::string>{"[system] sms_interval: tracker 600, profile 601"});
    EXPECT_NE(forced.err.find("the checksum does not match; comparing it all the same (--force)"),
              std::string::npos)
        << forced.err;
}

TEST(QuarnelctlSetDryRun, ListsWhatSetWouldChangeAndSendsOnlyReads) {
    // The factory state differs from the sample profile in several values, so the dry run has
    // something to list.
    sim::SimState state = sim::FactoryState();
    CliRig rig(state);
    Scratch dir;
    const std::string file = dir.Write("fleet.ini", kSample);
    // Copied before the dry run so the tracker's items and phone lists can be shown unchanged
    // afterwards.
    const sim::SimState before = rig.tracker.State();

    const CliRig::Result dry = rig.Run({"set", "--dry-run", file});
    ASSERT_EQ(dry.status, 0) << dry.err;
    const std::vector<std::string> lines = Lines(dry.out);
    ASSERT_GE(lines.size(), 2u);
    // Every line before the summary is one value, so 5 lines in all must say "set would change 4
    // values".
    EXPECT_EQ(lines.back(), file + ": set would change " + std::to_string(lines.size() - 1) +
                                " values on the tracker; nothing was sent (--dry-run).");
    EXPECT_EQ(test::SentPayloads(rig.tracker).size(), ReadTransactionCount());
    EXPECT_FALSE(SentAnyWrite(rig.tracker)) << "the transcript holds a writing command";
    EXPECT_EQ(rig.tracker.State().items, before.items);
    EXPECT_EQ(rig.tracker.State().phoneLists, before.phoneLists);

    // What it listed is what diff lists, and exactly what set then changes.
    const CliRig::Result diff = rig.Run({"diff", file});
    EXPECT_EQ(diff.status, Code(ExitStatus::ValuesDiffer));
    // The dry run's value lines, without the summary, must be the very lines diff prints.
    EXPECT_EQ(Lines(diff.out), std::vector<std::string>(lines.begin(), lines.end() - 1));
    // After the real set, a second dry run must find nothing left to change, so set changed
    // exactly what was listed.
    ASSERT_EQ(rig.Run({"set", file}).status, 0);
    const CliRig::Result after = rig.Run({"set", "--dry-run", file});
    EXPECT_EQ(after.out, file +
                             ": set would change nothing on the tracker; nothing was sent "
                             "(--dry-run).\n");
}

}  // namespace
}  // namespace quarnel
