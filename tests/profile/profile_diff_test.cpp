// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// What writing a profile would change on a tracker: the values that differ, compared as a
// read shows a written value, and how each difference is written out.
#include "profile/profile_diff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profile/profile_samples.h"
#include "support/row_name.h"

namespace quarnel {
namespace {

using test::PrintTo;

using test::Put;
using test::SampleProfile;

// Checks DiffWithTracker and DifferenceLine. Each parameterised case starts both sides from
// SampleProfile, changes one key on each side with Put, and expects either no difference or
// exactly one that names that key with both values. A second test changes several keys and the
// header fields at once, to fix the order of the result and show that imei, firmware and readAt
// never count. The line cases build one ProfileDifference for [gprs] apn by hand and pin down how
// DifferenceLine quotes and escapes each side.
struct DiffCase {
    const char* name;
    const char* section;
    const char* key;
    std::u16string tracker;  // what the tracker reads as
    std::u16string profile;  // what the profile holds
    // Whether DiffWithTracker must report the key. False cases are pairs the tracker would read
    // back as equal, such as 07 against 7 for an integer key.
    bool differs;
};

class DiffWithTrackerCase : public testing::TestWithParam<DiffCase> {};

TEST_P(DiffWithTrackerCase, FindsExactlyTheValuesSetWouldChange) {
    const DiffCase& c = GetParam();
    Profile tracker = SampleProfile();
    Profile profile = SampleProfile();
    Put(tracker, c.section, c.key, c.tracker);
    Put(profile, c.section, c.key, c.profile);
    const std::vector<ProfileDifference> d = DiffWithTracker(profile, tracker);
    if (!c.differs) {
        // gtest builds the streamed message only when the expectation fails, so d.front() is
        // evaluated only when d is not empty.
        EXPECT_TRUE(d.empty()) << DifferenceLine(d.front());
        return;
    }
    // ASSERT rather than EXPECT, so d[0] below is never read from an empty list.
    ASSERT_EQ(d.size(), 1u);
    // KeyName renders the key's index as "[section] key", the form compared here.
    EXPECT_EQ(KeyName(d[0].key), "[" + std::string(c.section) + "] " + c.key);
    EXPECT_EQ(d[0].tracker, c.tracker);
    // The profile side is reported unnormalised: in DigitsAreTextOnTheTracker it stays 0600, not
    // 600.
    EXPECT_EQ(d[0].profile, c.profile) << "shown as the profile holds it";
}

// Sample names become test names through RowName. sms_interval compares as text, so 0600 against
// 600 differs. sleep_hour compares as an integer, so 07 against 7 does not. Phone lists ignore an
// empty entry and a missing last comma, so 1,,2, equals 1,2, and 12 equals 12,.
INSTANTIATE_TEST_SUITE_P(
    Values, DiffWithTrackerCase,
    testing::Values(
        DiffCase{"TextDiffers", "gprs", "apn", u"internet", u"fleet.apn", true},
        DiffCase{"TextSame", "gprs", "apn", u"internet", u"internet", false},
        DiffCase{"TextCaseMatters", "gprs", "apn", u"internet", u"Internet", true},
        DiffCase{"DigitsAreTextOnTheTracker", "system", "sms_interval", u"600", u"0600", true},
        DiffCase{"IntegerReadsBackWithoutItsZero", "sleep", "sleep_hour", u"7", u"07", false},
        DiffCase{"IntegerDiffers", "sleep", "sleep_hour", u"7", u"8", true},
        DiffCase{"NegativeInteger", "sleep", "wakeup_min", u"-1", u"-1", false},
        DiffCase{"SwitchDiffers", "buzzer", "usb_set", u"off", u"on", true},
        DiffCase{"ModeDiffers", "sleep", "mode", u"deep_sleep", u"none", true},
        DiffCase{"TransportDiffers", "server", "transport", u"udp", u"udp+reply", true},
        DiffCase{"PhonesWithAnEmptyEntryReadBackWithout", "phones", "scu", u"1,2,", u"1,,2,",
                 false},
        DiffCase{"PhonesWithoutTheLastComma", "phones", "sos", u"12,", u"12", false},
        DiffCase{"PhonesDiffer", "phones", "sms", u"12,", u"13,", true},
        DiffCase{"EmptyAgainstAValue", "gprs", "user", u"", u"fleet", true},
        // A window's field can hold what a profile cannot: Set Parameter sends it as empty
        // text, so an empty tracker value is no change.
        DiffCase{"BeyondLatin1IsSentEmpty", "gprs", "password", u"", u"\u20AC5", false},
        DiffCase{"BeyondLatin1AgainstAValue", "gprs", "password", u"x", u"\u20AC5", true}),
    test::RowName());

// The three keys were Put in the order phones, system, security_sms, but come back as system,
// security_sms, phones. The result follows the profile's key order, not the order of the changes.
TEST(DiffWithTracker, ListsEveryDifferenceInKeyOrderAndIgnoresTheHeader) {
    Profile tracker = SampleProfile();
    Profile profile = SampleProfile();
    profile.imei = u"another";
    profile.firmware = u"another";
    profile.readAt = u"2030-01-01T00:00:00Z";
    Put(profile, "phones", "sms", u"");
    Put(profile, "system", "ring_counter", u"9");
    Put(profile, "security_sms", "burglar", u"off");
    const std::vector<ProfileDifference> d = DiffWithTracker(profile, tracker);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(KeyName(d[0].key), "[system] ring_counter");
    EXPECT_EQ(KeyName(d[1].key), "[security_sms] burglar");
    EXPECT_EQ(KeyName(d[2].key), "[phones] sms");
}

struct LineCase {
    const char* name;
    std::u16string tracker;
    std::u16string profile;
    const char* line;
};

class DifferenceLineCase : public testing::TestWithParam<LineCase> {};

TEST_P(DifferenceLineCase, ReadsOneWayOnly) {
    const LineCase& c = GetParam();
    // FindProfileKey's result is cast to the size_t key field. Every case shares [gprs] apn, so
    // only the quoting of the two values varies.
    const ProfileDifference d{static_cast<size_t>(FindProfileKey("gprs", "apn")), c.tracker,
                              c.profile};
    EXPECT_EQ(DifferenceLine(d), c.line);
}

// A value is quoted when it is empty, holds a comma, ends in a blank or holds a control character.
// Inside quotes a double quote gets a backslash and a tab becomes \x09. A non-ASCII value such as
// ü is written as its UTF-8 bytes without quotes.
INSTANTIATE_TEST_SUITE_P(
    Lines, DifferenceLineCase,
    testing::Values(
        LineCase{"Plain", u"internet", u"fleet.apn",
                 "[gprs] apn: tracker internet, profile fleet.apn"},
        LineCase{"EmptyIsQuoted", u"", u"a b", "[gprs] apn: tracker \"\", profile a b"},
        LineCase{"CommaIsQuoted", u"1,2,", u"1,", "[gprs] apn: tracker \"1,2,\", profile \"1,\""},
        LineCase{"BlankAtTheEndIsQuoted", u"x ", u"x", "[gprs] apn: tracker \"x \", profile x"},
        LineCase{"QuoteInsideAQuotedValue", u"say \"hi\",", u"\u00FC",
                 "[gprs] apn: tracker \"say \\\"hi\\\",\", profile \xC3\xBC"},
        LineCase{"ControlCharacterEscaped", u"a\tb", u"a",
                 "[gprs] apn: tracker \"a\\x09b\", profile a"}),
    test::RowName());

}  // namespace
}  // namespace quarnel
