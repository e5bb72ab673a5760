// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The form's keyboard: Tab order, Enter and Escape swallowed everywhere, Ctrl+Break in a
// phone edit, the close box, Alt+F4 and F1.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <vector>

#include "form/control_ids.h"
#include "form_fixture.h"
#include "support/row_name.h"

namespace quarnel {
namespace {

// Rows print as their names wherever a parameter is shown.
using test::PrintTo;

using test::ControlIdOf;
using test::FormFixture;

// Presses `key` on whichever widget has the focus, `steps` times, and records the control the
// focus lands on after each press. ControlIdOf maps a combo box's inner line edit or list to the
// combo box's ID, and gives -1 for a widget outside every control.
std::vector<int> TabWalk(Qt::Key key, Qt::KeyboardModifiers modifiers, size_t steps) {
    std::vector<int> visited;
    for (size_t i = 0; i < steps; ++i) {
        QWidget* focus = QApplication::focusWidget();
        // Without a focus widget there is nothing to press on. The walk stops short, so the
        // caller's equality check fails and shows how far it got.
        if (focus == nullptr) {
            ADD_FAILURE() << "no focus after " << visited.size() << " steps";
            break;
        }
        QTest::keyClick(focus, key, modifiers);
        visited.push_back(ControlIdOf(QApplication::focusWidget()));
    }
    return visited;
}

// Control IDs in the order Tab visits the visible tab stops. The walks start on the first entry,
// where SetUp puts the focus.
const std::vector<int> kTabOrder{1051, 1052, 1053, 1054, 1055, 1056, 1057, 1058, 1027, 1059, 1060,
                                 1061, 1062, 1063, 1064, 1028, 1029, 1030, 1031, 1032, 1033, 1034,
                                 1036, 1037, 1038, 1039, 1001, 1002, 1003, 1007, 1004, 1040, 1041,
                                 1042, 1065, 1066, 1067, 1068, 1047, 1048, 1049, 1009};

class Keys : public ::testing::Test {
protected:
    // Any test on this fixture starts with the form shown and the focus on the Burglar check box.
    // The ASSERT ends the test before any key is pressed if the focus did not land there.
    void SetUp() override {
        ASSERT_TRUE(f.Show());
        f.C(ctl::BurglarCheck)->setFocus();
        ASSERT_EQ(ControlIdOf(QApplication::focusWidget()), ctl::BurglarCheck);
    }
    FormFixture f;
};

TEST_F(Keys, TabVisitsTheVisibleTabStopsInCreationOrderAndWraps) {
    // From the first entry, Tab visits the other 41 entries and the 42nd press wraps back to the
    // start.
    std::vector<int> expected(kTabOrder.begin() + 1, kTabOrder.end());
    expected.push_back(1051);
    EXPECT_EQ(TabWalk(Qt::Key_Tab, Qt::NoModifier, expected.size()), expected);
}

TEST_F(Keys, ShiftTabWalksBack) {
    // Shift+Tab from the start goes first to the last entry, 1009, and after 42 presses is back on
    // 1051. The pushed 1009 checks that the wrap also works going backwards.
    std::vector<int> expected(kTabOrder.rbegin(), kTabOrder.rend());
    expected.push_back(1009);
    EXPECT_EQ(TabWalk(Qt::Key_Backtab, Qt::ShiftModifier, expected.size()), expected);
}

// The fields Tab passes by, reached with F6 and walked back with Shift+F6, whatever has the
// focus; Tab then goes on from where the focus was taken in the form's own order.
TEST_F(Keys, F6VisitsTheFieldsTabPassesByAndShiftF6WalksBack) {
    // The eight fields outside the Tab order. The extra 1021 in `forward` shows that F6 wraps.
    // Shift+F6, pressed from that 1021, walks the reversed list and ends on 1021 again.
    const std::vector<int> others{1021, 1022, 1023, 1024, 1025, 1026, 1044, 1043};
    std::vector<int> forward(others);
    forward.push_back(1021);
    EXPECT_EQ(TabWalk(Qt::Key_F6, Qt::NoModifier, forward.size()), forward);
    std::vector<int> back(others.rbegin(), others.rend());
    EXPECT_EQ(TabWalk(Qt::Key_F6, Qt::ShiftModifier, back.size()), back);
    // F6 from a control in the Tab order still leads to the first of these fields. The typed "120"
    // then shows the focus really is in the SMS interval edit.
    f.C(ctl::ScuPhoneEdit)->setFocus();
    EXPECT_EQ(TabWalk(Qt::Key_F6, Qt::NoModifier, 1), std::vector<int>{1021});
    QTest::keyClicks(QApplication::focusWidget(), "120");
    EXPECT_EQ(f.form->GetText(ctl::SmsIntervalEdit), u"120") << "typed where F6 led";
}

TEST_F(Keys, TabSkipsTheUpdateButtonWhileHidden) {
    f.form->SetVisible(ctl::UpdateButton, false);
    std::vector<int> expected;
    for (const int id : kTabOrder) {
        // Both the hidden button and the starting check box are dropped from the list. The start
        // is appended at the end instead, as the place the last press wraps to.
        if (id != ctl::UpdateButton && id != ctl::BurglarCheck) {
            expected.push_back(id);
        }
    }
    expected.push_back(1051);
    EXPECT_EQ(TabWalk(Qt::Key_Tab, Qt::NoModifier, expected.size()), expected);
}

// One key press on one control. `name` becomes the test's name through RowName, and an `id` of 0
// stands for the form itself.
struct SwallowRow {
    const char* name;
    int id;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

class SwallowedKeys : public ::testing::TestWithParam<SwallowRow> {};

// Where the key goes: the control itself, or the line edit of the Mode combo box.
QWidget* KeyTarget(FormFixture& f, int id) {
    if (id == 0) {
        return f.form.get();
    }
    // An editable combo box takes its keys in its line edit, so the key goes there and not to the
    // combo box widget.
    if (auto* combo = qobject_cast<QComboBox*>(f.C(id))) {
        return combo->lineEdit();
    }
    return f.C(id);
}

TEST_P(SwallowedKeys, HaveNoEffect) {
    const SwallowRow& row = GetParam();
    FormFixture f;
    ASSERT_TRUE(f.Show());
    const std::u16string before = u"12";
    // Only controls with editable text get a text to compare afterwards. The form, the push button
    // and the check box have none.
    if (row.id != 0 && row.id != ctl::GetParameterButton && row.id != ctl::BurglarCheck) {
        f.form->SetText(row.id, before);
    }
    int clicks = 0;
    if (auto* button = qobject_cast<QAbstractButton*>(f.C(row.id))) {
        QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    }
    // The Mode combo box gets one item and a text. If Return added the typed text as a new item,
    // the count checked at the end would be 2 instead of 1.
    if (row.id == ctl::ModeCombo) {
        f.form->AddItem(ctl::ModeCombo, u"Normal");
        f.form->SetText(ctl::ModeCombo, before);
    }
    QWidget* target = KeyTarget(f, row.id);
    target->setFocus();
    QTest::keyClick(target, row.key, row.modifiers);

    // A swallowed key neither accepts nor rejects the dialog. It also leaves the form visible,
    // clicks no button and leaves the Burglar box unchecked.
    EXPECT_EQ(f.finishedCount, 0);
    EXPECT_TRUE(f.form->isVisible());
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(f.form->IsChecked(ctl::BurglarCheck));
    if (row.id != 0 && row.id != ctl::GetParameterButton && row.id != ctl::BurglarCheck) {
        EXPECT_EQ(f.form->GetText(row.id), before);
    }
    EXPECT_EQ(f.form->ItemCount(ctl::ModeCombo), row.id == ctl::ModeCombo ? 1 : 0);
}

// Builds 7 targets times 3 keys, 21 rows, plus two rows with modifiers, for 23 rows in all.
std::vector<SwallowRow> SwallowRows() {
    const std::pair<const char*, int> targets[] = {{"PushButton", ctl::GetParameterButton},
                                                   {"CheckBox", ctl::BurglarCheck},
                                                   {"Edit", ctl::ApnEdit},
                                                   {"NumberEdit", ctl::SmsIntervalEdit},
                                                   {"PhoneEdit", ctl::ScuPhoneEdit},
                                                   {"ModeCombo", ctl::ModeCombo},
                                                   {"Form", 0}};
    const std::pair<const char*, Qt::Key> keys[] = {
        {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Escape", Qt::Key_Escape}};
    // The rows keep `const char*` names, so the strings must outlive this call. All names are
    // pushed before any `c_str()` is taken, so no later growth of the vector can move them.
    static std::vector<std::string> names;
    std::vector<SwallowRow> rows;
    for (const auto& [targetName, id] : targets) {
        for (const auto& [keyName, key] : keys) {
            names.push_back(std::string(keyName) + "In" + targetName);
        }
    }
    size_t n = 0;
    for (const auto& [targetName, id] : targets) {
        for (const auto& [keyName, key] : keys) {
            // Key_Enter is the keypad key and is sent with the keypad modifier, as a real keypad
            // press would be.
            const Qt::KeyboardModifiers mods =
                key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
            rows.push_back({names[n++].c_str(), id, key, mods});
        }
    }
    rows.push_back(
        {"ShiftReturnInPhoneEdit", ctl::ScuPhoneEdit, Qt::Key_Return, Qt::ShiftModifier});
    rows.push_back(
        {"CtrlReturnInPushButton", ctl::GetParameterButton, Qt::Key_Return, Qt::ControlModifier});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Form, SwallowedKeys, ::testing::ValuesIn(SwallowRows()), test::RowName());

TEST_F(Keys, NoLineBreakCanBeTypedIntoAPhoneEdit) {
    QWidget* phone = f.C(ctl::SosPhoneEdit);
    phone->setFocus();
    // Return and keypad Enter add nothing between the two typed parts, so the text joins to
    // "0912,0922".
    QTest::keyClicks(phone, QStringLiteral("0912"));
    QTest::keyClick(phone, Qt::Key_Return);
    QTest::keyClick(phone, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClicks(phone, QStringLiteral(",0922"));
    EXPECT_EQ(f.form->GetText(ctl::SosPhoneEdit), u"0912,0922");
}

TEST_F(Keys, CtrlBreakInAPhoneEditCancelsTheForm) {
    QWidget* phone = f.C(ctl::SmsPhoneEdit);
    phone->setFocus();
    // Escape first, to show that it does not cancel. Only Ctrl+Pause (Ctrl+Break) then rejects the
    // form and hides it.
    QTest::keyClick(phone, Qt::Key_Escape);
    EXPECT_EQ(f.finishedCount, 0);
    QTest::keyClick(phone, Qt::Key_Pause, Qt::ControlModifier);
    EXPECT_EQ(f.finishedCount, 1);
    EXPECT_EQ(f.lastResult, QDialog::Rejected);
    EXPECT_FALSE(f.form->isVisible());
}

TEST_F(Keys, CtrlBreakElsewhereDoesNothing) {
    QWidget* edit = f.C(ctl::ApnEdit);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Pause, Qt::ControlModifier);
    EXPECT_EQ(f.finishedCount, 0);
    EXPECT_TRUE(f.form->isVisible());
}

TEST_F(Keys, CloseBoxEndsTheFormThroughCancel) {
    // close() reports the close as accepted, and the form finishes exactly once with Rejected.
    EXPECT_TRUE(f.form->close());
    EXPECT_EQ(f.finishedCount, 1);
    EXPECT_EQ(f.lastResult, QDialog::Rejected);
}

TEST_F(Keys, AltF4EndsTheFormThroughCancel) {
    QTest::keyClick(f.C(ctl::ApnEdit), Qt::Key_F4, Qt::AltModifier);
    EXPECT_EQ(f.finishedCount, 1);
    EXPECT_EQ(f.lastResult, QDialog::Rejected);
}

TEST_F(Keys, F1ReachesTheHelpCommandOnlyWithoutModifiers) {
    QWidget* edit = f.C(ctl::ApnEdit);
    // F1 with Shift, Ctrl or Alt counts no help call. Plain F1 counts one from the APN edit and
    // one more from a phone edit, and neither ends the form.
    for (const Qt::KeyboardModifier m : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
        QTest::keyClick(edit, Qt::Key_F1, m);
    }
    EXPECT_EQ(f.helpCalls, 0);
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(f.helpCalls, 1);
    QTest::keyClick(f.C(ctl::ScuPhoneEdit), Qt::Key_F1);
    EXPECT_EQ(f.helpCalls, 2);
    EXPECT_EQ(f.finishedCount, 0);
}

TEST_F(Keys, EnterAndEscapeDoNothingInTheDroppedDownModeList) {
    for (const char16_t* item : {u"Normal", u"Sleep"}) {
        f.form->AddItem(ctl::ModeCombo, item);
    }
    auto* combo = qobject_cast<QComboBox*>(f.C(ctl::ModeCombo));
    combo->setFocus();
    // With the list dropped down, Down only moves the highlight. Escape, Return and Enter leave
    // the list open and choose nothing, so the selection stays -1.
    combo->showPopup();
    QWidget* list = combo->view();
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, 20000));
    QTest::keyClick(list, Qt::Key_Down);
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(list, key);
        EXPECT_TRUE(list->isVisible()) << key;
    }
    EXPECT_EQ(f.form->GetSelection(ctl::ModeCombo), -1);
    EXPECT_EQ(f.finishedCount, 0);
    // Closes the list the test opened.
    combo->hidePopup();
}

TEST_F(Keys, SpacePressesTheFocusedButton) {
    int clicks = 0;
    auto* button = qobject_cast<QPushButton*>(f.C(ctl::SetDefaultButton));
    QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    button->setFocus();
    // A single Space on the focused push button gives exactly one click.
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicks, 1);
}

// ---- the focus across a command ----

struct CommandFocusRow {
    const char* name;
    int button;
};

// Each command disables its button while it runs (here it ends in USB CONNECT FAILURE).
const CommandFocusRow kCommandFocusRows[] = {
    {"GetParameter", ctl::GetParameterButton},
    {"SetParameter", ctl::SetParameterButton},
    {"GetGpsLog", ctl::GetGpsLogButton},
};

// One row per command button that disables itself while its command runs.
class CommandFocusKept : public ::testing::TestWithParam<CommandFocusRow> {};

// Qt moves the focus of a disabled button on: after Get Parameter it would rest on Set
// Parameter, where one more Space writes the tracker.
TEST_P(CommandFocusKept, TheFocusIsBackOnTheButtonWhenTheCommandEnds) {
    FormFixture f;
    ASSERT_TRUE(f.Show());
    QWidget* button = f.C(GetParam().button);
    button->setFocus();
    // Messages the start-up already shows are counted first, so the wait below needs a message
    // from this command.
    const size_t before = f.ui.Messages().size();  // the start-up's, without a language file
    QTest::keyClick(button, Qt::Key_Space);
    // The log download runs on a worker: its end is its message, then its button back.
    ASSERT_TRUE(test::WaitUntil(
        [&] { return f.ui.Messages().size() > before && button->isEnabled(); }));
    // The default fixture has no tracker, so each of these commands ends in this message.
    EXPECT_EQ(f.ui.Messages().back(), u"USB CONNECT FAILURE");
    EXPECT_EQ(ControlIdOf(QApplication::focusWidget()), GetParam().button);
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandFocusKept, ::testing::ValuesIn(kCommandFocusRows),
                         test::RowName());

TEST_F(Keys, AFocusTheUserMovedDuringACommandStaysWhereTheyPutIt) {
    f.C(ctl::GetParameterButton)->setFocus();
    // Disabling the focused button makes Qt move the focus on to Set Parameter.
    f.form->SetEnabled(ctl::GetParameterButton, false);
    ASSERT_EQ(ControlIdOf(QApplication::focusWidget()), ctl::SetParameterButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(ControlIdOf(QApplication::focusWidget()), ctl::GetGpsLogButton);
    f.form->SetEnabled(ctl::GetParameterButton, true);
    // The user then tabs on to Get GPS Log. Enabling Get Parameter again leaves the focus where
    // the user put it.
    EXPECT_EQ(ControlIdOf(QApplication::focusWidget()), ctl::GetGpsLogButton);
}

}  // namespace
}  // namespace quarnel
