// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "form/control_ids.h"
#include "i18n/i18n_test_files.h"
#include "i18n/lang_fixture.h"
#include "i18n/lang_table.h"
#include "i18n/text_table.h"
#include "support/memory_form.h"
#include "support/recording_ui.h"

namespace quarnel {
namespace {

using test::EntryText;
using S = LangSection;

// Wraps the lines as a UTF-16 file and runs them through the language parser, so these tests check
// parsing and applying together.
CLangTable TableFrom(const std::vector<std::u16string>& lines) {
    CLangTable table;
    ParseLanguage(test::Utf16File(lines), table);
    return table;
}

// The list items the memory form holds for the Mode combo box, read from its snapshot.
std::vector<std::u16string> ModeItems(test::MemoryForm& form) {
    return form.Snapshot(ctl::ModeCombo).items;
}

// The expected texts for positions `from` through `to`, both included: (SleepMode, 7, 10) gives
// four texts, for entries 7, 8, 9 and 10.
std::vector<std::u16string> EntryTexts(LangSection section, size_t from, size_t to) {
    std::vector<std::u16string> texts;
    for (size_t p = from; p <= to; ++p) {
        texts.push_back(EntryText(section, p));
    }
    return texts;
}

// Checks the row table itself. Each caption row must name a different control, and a repeat makes
// the set insert return false and prints its id. Every list-item row must feed the Mode combo, and
// no row may read entry 10 of [SYSTEM CONFIG].
TEST(ApplyLanguageTexts, RowsCoverEveryCaptionedControlOnce) {
    std::set<int> captioned;
    size_t items = 0;
    for (const LangTextRow& row : kLangTextRows) {
        if (row.kind == LangTextRow::ListItem) {
            EXPECT_EQ(row.controlId, ctl::ModeCombo);
            ++items;
        } else {
            EXPECT_TRUE(captioned.insert(row.controlId).second) << row.controlId;
        }
        EXPECT_FALSE(row.section == S::SystemConfig && row.position == 10)
            << "entry 10 of [SYSTEM CONFIG] is never shown";
    }
    EXPECT_EQ(captioned.size(), 59u);
    EXPECT_EQ(items, 4u);
}

// A text history of exactly one entry shows that each captioned control was written once, with its
// own section and position.
TEST(ApplyLanguageTexts, FullTableLabelsEveryControlAndFillsTheModeBox) {
    const CLangTable table = TableFrom(test::FullLanguageLines());
    test::MemoryForm form;

    ApplyLanguageTexts(table, form);

    for (const LangTextRow& row : kLangTextRows) {
        if (row.kind == LangTextRow::Caption) {
            EXPECT_EQ(form.Snapshot(row.controlId).textHistory,
                      std::vector<std::u16string>{EntryText(row.section, row.position)})
                << "control " << row.controlId;
        }
    }
    // These spot checks cover the entry after the skipped entry 10, the last [SYSTEM CONFIG] row
    // and both [FIRMWARE UPDATE] rows.
    EXPECT_EQ(form.GetText(ctl::SecuritySmsPanel), EntryText(S::SystemConfig, 11));
    EXPECT_EQ(form.GetText(ctl::SosGeoAlarmLabel), EntryText(S::SystemConfig, 29));
    EXPECT_EQ(form.GetText(ctl::FirmwareUpdatePanel), EntryText(S::FirmwareUpdate, 0));
    EXPECT_EQ(form.GetText(ctl::UpdateButton), EntryText(S::FirmwareUpdate, 1));
    EXPECT_EQ(ModeItems(form), EntryTexts(S::SleepMode, 7, 10));
    // Filling the items selects nothing and writes no text to the combo box itself.
    EXPECT_EQ(form.GetSelection(ctl::ModeCombo), -1) << "no Mode choice is selected";
    EXPECT_TRUE(form.Snapshot(ctl::ModeCombo).textHistory.empty());
}

// Three more lines in every section leave each row's position unchanged, so unused entries past
// the ones the rows read make no difference.
TEST(ApplyLanguageTexts, ExtraEntriesChangeNothing) {
    test::MemoryForm exact;
    test::MemoryForm extra;
    ApplyLanguageTexts(TableFrom(test::FullLanguageLines()), exact);
    ApplyLanguageTexts(TableFrom(test::FullLanguageLines(3)), extra);

    for (const LangTextRow& row : kLangTextRows) {
        EXPECT_EQ(extra.GetText(row.controlId), exact.GetText(row.controlId)) << row.controlId;
    }
    EXPECT_EQ(ModeItems(extra), ModeItems(exact));
}

// The first row reads [BUTTON] entry 0, so an empty table throws before any write is made to the
// form.
TEST(ApplyLanguageTexts, EmptyTableStopsAtTheFirstRowAndTouchesNothing) {
    const CLangTable empty;
    test::MemoryForm form;

    try {
        ApplyLanguageTexts(empty, form);
        FAIL() << "no exception";
    } catch (const LangEntryMissing& e) {
        EXPECT_EQ(e.section(), S::Button);
        EXPECT_EQ(e.position(), 0u);
    }
    for (const LangTextRow& row : kLangTextRows) {
        EXPECT_TRUE(form.Snapshot(row.controlId).textHistory.empty()) << row.controlId;
    }
    EXPECT_TRUE(ModeItems(form).empty());
}

// The parser does not number entries, so dropping entry 10 moves every later entry down one place.
// Position 11 then holds the text of entry 12, and the section ends at position 28, so the row for
// position 29 throws.
TEST(ApplyLanguageTexts, MissingSystemConfigEntry10ShiftsTheRestAndStopsAtEntry29) {
    std::vector<std::u16string> lines = test::FullLanguageLines();
    // Every entry text names its own section and position, so this finds exactly the line for
    // entry 10.
    lines.erase(std::find(lines.begin(), lines.end(), EntryText(S::SystemConfig, 10)));
    const CLangTable table = TableFrom(lines);
    test::MemoryForm form;

    try {
        ApplyLanguageTexts(table, form);
        FAIL() << "no exception";
    } catch (const LangEntryMissing& e) {
        EXPECT_EQ(e.section(), S::SystemConfig);
        EXPECT_EQ(e.position(), 29u);
    }

    // Up to entry 9 every control is right; from entry 11 on each shows the text meant for
    // the row after it.
    EXPECT_EQ(form.GetText(ctl::SensorActiveLabel), EntryText(S::SystemConfig, 9));
    EXPECT_EQ(form.GetText(ctl::SecuritySmsPanel), EntryText(S::SystemConfig, 12));
    EXPECT_EQ(form.GetText(ctl::BurglarCheck), EntryText(S::SystemConfig, 13));
    // The last row that still finds an entry shows the text of entry 29.
    EXPECT_EQ(form.GetText(ctl::ButtonPressedCheck), EntryText(S::SystemConfig, 29));
    // [BUTTON] rows come before [SYSTEM CONFIG] ones, so they were written before the throw and
    // stay written.
    EXPECT_EQ(form.GetText(ctl::GetParameterButton), EntryText(S::Button, 0));

    // From the missing row on, nothing is touched.
    bool reached = false;
    for (const LangTextRow& row : kLangTextRows) {
        // Once the row for SosGeoAlarmLabel, which reads position 29, has been met, `reached`
        // stays true, so every later row is checked as well.
        reached = reached || row.controlId == ctl::SosGeoAlarmLabel;
        if (reached) {
            EXPECT_TRUE(form.Snapshot(row.controlId).textHistory.empty()) << row.controlId;
        }
    }
    // Without this check, a row table lacking that control would make the loop check nothing.
    EXPECT_TRUE(reached);
    EXPECT_TRUE(ModeItems(form).empty());
}

// With entries 9 and 10 gone, [SLEEP MODE] ends at position 8. Items 7 and 8 are added, then item
// 9 throws, and the [FIRMWARE UPDATE] rows after it are never reached.
TEST(ApplyLanguageTexts, MissingModeChoiceStopsAfterTheOnesBeforeIt) {
    std::vector<std::u16string> lines = test::FullLanguageLines();
    lines.erase(std::find(lines.begin(), lines.end(), EntryText(S::SleepMode, 10)));
    lines.erase(std::find(lines.begin(), lines.end(), EntryText(S::SleepMode, 9)));
    test::MemoryForm form;

    EXPECT_THROW(ApplyLanguageTexts(TableFrom(lines), form), LangEntryMissing);

    EXPECT_EQ(form.GetText(ctl::SecLabel), EntryText(S::SleepMode, 6));
    EXPECT_EQ(ModeItems(form), EntryTexts(S::SleepMode, 7, 8));
    EXPECT_TRUE(form.Snapshot(ctl::FirmwareUpdatePanel).textHistory.empty());
    EXPECT_TRUE(form.Snapshot(ctl::UpdateButton).textHistory.empty());
}

TEST(ApplyLanguageTexts, MissingUpdateButtonTextIsTheLastRow) {
    std::vector<std::u16string> lines = test::FullLanguageLines();
    // The heading line is followed by entry 0, so the line two after the heading is entry 1.
    lines.erase(std::find(lines.begin(), lines.end(), u"[FIRMWARE UPDATE]") + 2);  // entry 1
    test::MemoryForm form;

    try {
        ApplyLanguageTexts(TableFrom(lines), form);
        FAIL() << "no exception";
    } catch (const LangEntryMissing& e) {
        EXPECT_EQ(e.section(), S::FirmwareUpdate);
        EXPECT_EQ(e.position(), 1u);
    }
    // The update button is the last row, so everything before it, all four Mode items included,
    // was applied before the throw.
    EXPECT_EQ(ModeItems(form), EntryTexts(S::SleepMode, 7, 10));
    EXPECT_EQ(form.GetText(ctl::FirmwareUpdatePanel), EntryText(S::FirmwareUpdate, 0));
    EXPECT_TRUE(form.Snapshot(ctl::UpdateButton).textHistory.empty());
}

}  // namespace
}  // namespace quarnel
