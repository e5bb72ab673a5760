// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// Profiles in the window: Open Profile, Save Profile, a dropped profile and Compare with
// Tracker, on the simulated tracker, with the window's message boxes and file dialogs
// recorded.
#include "app/profile_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/compare_dialog.h"
#include "app/profile_texts.h"
#include "form/control_ids.h"
#include "form/messages.h"
#include "form_fixture.h"
#include "modal_watch.h"
#include "profile/profile_file.h"
#include "profile/profile_form.h"
#include "profile/profile_samples.h"
#include "profile/profile_write.h"
#include "program_files.h"
#include "support/row_name.h"
#include "support/sim_fixture.h"

namespace quarnel {
namespace {

using test::PrintTo;

using test::FormFixture;
using test::Put;
using test::SampleProfile;
using test::SimRig;
using test::WhenShown;

// Start hands this to the window as its clock, so the read_at header of a saved profile never
// changes and the Save tests can compare whole files byte for byte.
constexpr std::time_t kNow = 1717243200;  // 2024-06-01T12:00:00Z

// Binary mode keeps line endings as written, so the result can be compared with FormatProfile's
// output. A file that cannot be opened gives an empty string, not an error.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode writes the bytes exactly, embedded NUL bytes included. A failed open writes nothing
// and reports nothing, so a test that needs the file checks for it through what the window then
// says.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Uses the enum's numeric value as an index into the English table, so each test checks the
// window's wording without copying the text.
std::u16string English(ProfileText text) {
    return std::u16string(EnglishProfileTexts()[static_cast<size_t>(text)]);
}

// rfind starting at position 0 can only match at index 0, so this returns true exactly when `text`
// begins with `start`. An empty `start` always matches.
bool StartsWith(const std::u16string& text, const std::u16string& start) {
    return text.rfind(start, 0) == 0;
}

// Both sides go through QString, so a UTF-8 fragment such as a path or a key can be searched for
// in the UTF-16 text of a message box.
bool Holds(const std::u16string& text, const std::string& part) {
    return QString::fromStdU16String(text).contains(QString::fromStdString(part));
}

// Looks through every payload the simulated tracker received and treats a first byte of 2 as a
// write. at(0) throws on an empty payload instead of reading past it.
bool SentAnyWrite(sim::SimTracker& tracker) {
    for (const std::vector<uint8_t>& payload : test::SentPayloads(tracker)) {
        if (payload.at(0) == 2) {
            return true;
        }
    }
    return false;
}

// The window on a simulated tracker, with the shipped English texts beside it (so its Mode
// list holds the four entries), shown, with the profile time fixed.
class ProfileWindow : public ::testing::Test {
protected:
    // The demonstration state is the default. The Save test expects a read of it to give exactly
    // SampleProfile.
    explicit ProfileWindow(sim::SimState state = sim::DemoState()) : rig(std::move(state)) {}

    // MenuLanguage overrides this with an empty SetUp and calls Start itself once each case's
    // language file is in place.
    void SetUp() override { Start(QStringLiteral("English.ini")); }

    // Start can run a second time in a test. Resetting f.form first destroys any window already
    // built before the new one is made with the fixed clock. The four Mode entries confirm that
    // the language file loaded.
    void Start(const QString& language) {
        ASSERT_TRUE(test::InstallLanguage(f.programDir.path(), language));
        f.form.reset();
        DlgOptions options;
        options.programDir = f.programDir.path().toStdString();
        options.now = [] { return kNow; };
        f.form = std::make_unique<CQuarnelDlg>(rig.Link(), f.ui, options);
        ASSERT_TRUE(f.Show());
        // The streamed text is built only when the assertion fails, that is, when Events() is not
        // empty, so front() always has an element there.
        ASSERT_TRUE(f.ui.Events().empty()) << test::Narrow(f.ui.Events().front().text);
        ASSERT_EQ(f.form->ItemCount(ctl::ModeCombo), 4);
        dir = std::filesystem::path(f.programDir.path().toStdString());
    }

    ProfileMenu& Menu() { return f.form->Profiles(); }
    Profile Form() { return ProfileFromForm(*f.form); }
    // Sends a real mouse click a few pixels inside the control, so it arrives through the widget's
    // own event handling.
    void Click(int id) { QTest::mouseClick(f.C(id), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4)); }

    // Members are built in declaration order, so rig already exists when f's initializer calls
    // rig.Link().
    SimRig rig;
    FormFixture f{rig.Link()};
    // Filled by Start with the program folder, where each test writes and reads its profile files.
    std::filesystem::path dir;
};

// --- Open ---

TEST_F(ProfileWindow, OpenFillsTheFormAndSendsNothing) {
    Profile profile = SampleProfile();
    // These values differ from the sample, so the form can only match the profile if Open really
    // read them from the file.
    Put(profile, "gprs", "apn", u"fleet.example");
    Put(profile, "sleep", "mode", u"scheduled");
    Put(profile, "server", "transport", u"tcp");
    WriteBytes(dir / "fleet.ini", FormatProfile(profile));

    f.ui.QueueDialogAnswer(dir / "fleet.ini");
    Menu().OpenAction()->trigger();

    EXPECT_TRUE(f.ui.Messages().empty()) << test::Narrow(f.ui.Messages().front());
    // Only the values are compared: the header (IMEI, firmware, read time) describes a tracker and
    // is kept out of the form, as the IMEI check below shows.
    EXPECT_EQ(Form().values, profile.values);
    EXPECT_EQ(f.form->GetText(ctl::ModeCombo), u"Scheduled");
    EXPECT_TRUE(f.form->IsChecked(ctl::TcpCheck));
    EXPECT_FALSE(f.form->IsChecked(ctl::UdpCheck));
    // The IMEI and version say which tracker the window read; a profile names another.
    EXPECT_EQ(f.form->GetText(ctl::ImeiDisplay), u"");
    // An empty transcript shows that Open only fills the window and never talks to the tracker.
    EXPECT_TRUE(rig.tracker.Transcript().empty());
    // The dialog offers profiles first, and every file.
    const auto events = f.ui.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, test::RecordingUi::Event::OpenDialog);
    ASSERT_EQ(events[0].options.filters.size(), 2u);
    EXPECT_EQ(events[0].options.filters[0].display, English(ProfileText::ProfileFiles));
    EXPECT_EQ(events[0].options.filters[0].pattern, u"*.ini");
}

TEST_F(ProfileWindow, OpenThenSetParameterWritesWhatQuarnelctlSetWrites) {
    Profile profile = SampleProfile();
    // A changed value written into a freshly formatted file, so its checksum holds and Open
    // accepts it before Set Parameter sends it.
    Put(profile, "system", "sms_interval", u"900");
    WriteBytes(dir / "fleet.ini", FormatProfile(profile));
    f.ui.QueueDialogAnswer(dir / "fleet.ini");
    Menu().OpenAction()->trigger();
    Click(ctl::SetParameterButton);
    EXPECT_EQ(f.ui.Messages().back(), msg::kSetFinish);
    // The value typed into the profile reaches the tracker as its three ASCII digits, the same
    // bytes the command-line set would store.
    EXPECT_EQ(rig.tracker.State().items.at({0, 1}), (std::vector<uint8_t>{'9', '0', '0'}));
}

// Each case describes a file that Open must refuse. When `write` is false, p.ini is left absent so
// the error comes from the file system. Each entry of `says` is expected directly after the file's
// path in the message box.
struct Refused {
    const char* name;
    std::function<std::string()> bytes;  // the file; none: no file at all
    bool write;
    std::vector<std::string> says;  // each after "FILE"
};

class OpenRefuses : public ProfileWindow, public testing::WithParamInterface<Refused> {};

TEST_P(OpenRefuses, ChangingNoFieldAndNamingFileLineAndValue) {
    const Refused& c = GetParam();
    // A form that holds something of its own: what the tracker holds.
    Click(ctl::GetParameterButton);
    const Profile before = Form();
    const std::filesystem::path file = dir / "p.ini";
    if (c.write) {
        WriteBytes(file, c.bytes());
    }
    // Snapshots taken just before Open, so the checks below count only what Open itself caused.
    const size_t messages = f.ui.Messages().size();
    const size_t sent = rig.tracker.Transcript().size();

    f.ui.QueueDialogAnswer(file);
    Menu().OpenAction()->trigger();

    // Exactly one new box: all of a file's problems go into a single message, not one box per
    // problem.
    ASSERT_EQ(f.ui.Messages().size(), messages + 1);
    const std::u16string box = f.ui.Messages().back();
    EXPECT_TRUE(StartsWith(box, English(ProfileText::CannotOpen))) << test::Narrow(box);
    for (const std::string& part : c.says) {
        // The path is glued to each fragment, so every problem must be reported as path, then
        // line, then text.
        EXPECT_TRUE(Holds(box, file.string() + part)) << test::Narrow(box) << "\nwants: " << part;
    }
    EXPECT_EQ(Form(), before);
    EXPECT_EQ(rig.tracker.Transcript().size(), sent);
}

// Built once from the sample. LineOf finds the line numbers in it, so the expected ":N:" follows
// the format instead of being hard-coded.
const std::string kSample = FormatProfile(SampleProfile());

// The Damaged case shows that FormatProfile writes a checksum that matches the values. A file made
// this way therefore gets past the checksum and fails only on the value under test.
std::string Sealed(Profile p) {
    return FormatProfile(p);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, OpenRefuses,
    testing::Values(
        Refused{"Damaged",
                [] { return test::Replaced(kSample, "= 600", "= 601"); },
                true,
                {":" + std::to_string(test::LineOf(kSample, "checksum")) +
                 ": [profile] checksum does not match"}},
        Refused{"ValueTheFieldCannotHold",
                [] {
                    Profile p = SampleProfile();
                    // Three characters are more than the field holds. Because the file is
                    // formatted again, the checksum still agrees, so the only complaint is about
                    // length.
                    Put(p, "system", "ring_counter", u"123");
                    return Sealed(p);
                },
                true,
                {":" + std::to_string(test::LineOf(kSample, "ring_counter")) +
                 ": [system] ring_counter = 123: is 3 characters long"}},
        Refused{"Foreign",
                [] { return std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16); },
                true,
                {":1: ", ": missing section [phones]"}},
        Refused{"Empty", [] { return std::string(); }, true, {": missing section [profile]"}},
        Refused{"Missing", [] { return std::string(); }, false, {": No such file or directory"}}),
    test::RowName());

// Worked count: the 30 unknown keys are 30 problems. The box names the file on 12 of them and ends
// with the "more problems" text and the remaining 30 - 12 = 18.
TEST_F(ProfileWindow, OpenListsAScreenOfProblemsAndCountsTheRest) {
    std::string many = kSample;
    for (int i = 0; i < 30; ++i) {
        many += "extra_" + std::to_string(i) + " = 1\n";
    }
    WriteBytes(dir / "p.ini", many);
    // Calls the opener directly, without the dialog, so no answer needs to be queued.
    Menu().OpenProfileFile(dir / "p.ini");
    const QString box = QString::fromStdU16String(f.ui.Messages().back());
    // 30 problems: the unknown keys (the checksum does not cover them, so it still holds).
    EXPECT_EQ(box.count(QString::fromStdString((dir / "p.ini").string() + ":")), 12)
        << box.toStdString();
    EXPECT_TRUE(box.endsWith(QString::fromStdU16String(English(ProfileText::MoreProblems)) +
                             QStringLiteral(" 18")))
        << box.toStdString();
}

// --- Save ---

TEST_F(ProfileWindow, SaveWritesWhatQuarnelctlGetWritesPrivately) {
    // The read fills the form with the demonstration tracker's values and its identity, which Save
    // then puts into the header.
    Click(ctl::GetParameterButton);
    f.ui.QueueDialogAnswer(dir / "saved.ini");
    Menu().SaveAction()->trigger();

    Profile expected = SampleProfile();  // the demonstration tracker's configuration
    // Comes from the fixed clock given in Start, which is what makes the whole-file comparison
    // possible.
    expected.readAt = UtcTimeText(kNow);
    EXPECT_EQ(ReadBytes(dir / "saved.ini"), FormatProfile(expected));
    // Only the read's own message: a successful Save shows no box.
    EXPECT_EQ(f.ui.Messages(), std::vector<std::u16string>{std::u16string(msg::kGetFinish)});
    const auto events = f.ui.Events();
    ASSERT_EQ(events.back().kind, test::RecordingUi::Event::SaveDialog);
    EXPECT_TRUE(events.back().options.confirmOverwrite) << "a profile is not replaced unasked";
    EXPECT_EQ(events.back().options.defaultExtension, u"ini");
    // It holds passwords: no one but its owner may read it (Windows keeps the user's files
    // private by itself and reports no such bits).
    if (QSysInfo::productType() != QStringLiteral("windows")) {
        const QFileDevice::Permissions p =
            QFileInfo(QString::fromStdString((dir / "saved.ini").string())).permissions();
        EXPECT_FALSE(p & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                          QFileDevice::WriteGroup | QFileDevice::WriteOther));
    }
}

TEST_F(ProfileWindow, SaveThenOpenGivesTheSameForm) {
    Click(ctl::GetParameterButton);
    // Values that must come back exactly: a leading zero, an empty entry inside a phone list, and
    // no Mode selected at all (selection -1).
    f.form->SetText(ctl::SleepHourEdit, u"07");
    f.form->SetText(ctl::ScuPhoneEdit, u"1,,22");
    f.form->SetChecked(ctl::UsbSetCheck, true);
    f.form->SetSelection(ctl::ModeCombo, -1);
    const Profile saved = Form();
    f.ui.QueueDialogAnswer(dir / "saved.ini");
    Menu().SaveAction()->trigger();

    // Anything else in the fields, then the profile again.
    Profile other = SampleProfile();
    Put(other, "gprs", "apn", u"other");
    // Other values go into the fields, so only a real read of the file can restore `saved`.
    FillForm(other, *f.form);
    f.ui.QueueDialogAnswer(dir / "saved.ini");
    Menu().OpenAction()->trigger();

    EXPECT_EQ(Form(), saved);
    // One message only: the round trip adds no box, either on Save or on Open.
    EXPECT_EQ(f.ui.Messages().size(), 1u) << "GET FINISH alone";
}

// With no read behind the form, the identity lines stay empty. The time still comes from the
// clock.
TEST_F(ProfileWindow, SaveOfAFormNeverReadLeavesTheTrackerOutOfTheHeader) {
    FillForm(SampleProfile(), *f.form);
    f.ui.QueueDialogAnswer(dir / "typed.ini");
    Menu().SaveAction()->trigger();
    const std::string text = ReadBytes(dir / "typed.ini");
    EXPECT_NE(text.find("\nimei =\nfirmware =\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nread_at = 2024-06-01T12:00:00Z\n"), std::string::npos) << text;
    // Without a tracker's identity it is still a profile that quarnelctl set and Open take.
    std::string error;
    // Enforce makes the loader check the checksum Save wrote, so this also proves that the saved
    // checksum is consistent with the values.
    const std::optional<CheckedProfile> checked =
        LoadProfileFile(dir / "typed.ini", ChecksumRule::Enforce, error);
    ASSERT_TRUE(checked.has_value()) << error;
    EXPECT_TRUE(checked->Usable()) << text;
}

TEST_F(ProfileWindow, SaveSaysWhichValuesOpenAndSetWouldRefuse) {
    FillForm(SampleProfile(), *f.form);
    // The time fields take any two characters from the keyboard; a profile takes numbers.
    f.form->SetText(ctl::SleepMinEdit, u"ab");
    f.ui.QueueDialogAnswer(dir / "p.ini");
    Menu().SaveAction()->trigger();
    EXPECT_NE(ReadBytes(dir / "p.ini").find("sleep_min = ab\n"), std::string::npos);
    ASSERT_EQ(f.ui.Messages().size(), 1u);
    const std::u16string box = f.ui.Messages().back();
    EXPECT_TRUE(StartsWith(box, English(ProfileText::SavedWithProblems))) << test::Narrow(box);
    EXPECT_TRUE(Holds(box, "[sleep] sleep_min = ab: needs a whole number")) << test::Narrow(box);
}

TEST_F(ProfileWindow, SaveSaysWhyAFileCannotBeWrittenAndLeavesTheOldOne) {
    FillForm(SampleProfile(), *f.form);
    // The folders in this path do not exist. Save must report that and must not create them, as
    // the final check shows.
    f.ui.QueueDialogAnswer(dir / "no" / "such" / "p.ini");
    Menu().SaveAction()->trigger();
    ASSERT_EQ(f.ui.Messages().size(), 1u);
    const std::u16string box = f.ui.Messages().back();
    EXPECT_TRUE(StartsWith(box, English(ProfileText::CannotSave))) << test::Narrow(box);
    EXPECT_TRUE(Holds(box, "cannot create a file in")) << test::Narrow(box);
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

TEST_F(ProfileWindow, ACancelledDialogDoesNothing) {
    const Profile before = Form();
    // A nullopt answer stands for a cancelled dialog. Both Open and Save must then leave the form,
    // the boxes and the folder untouched.
    f.ui.QueueDialogAnswer(std::nullopt);
    Menu().OpenAction()->trigger();
    f.ui.QueueDialogAnswer(std::nullopt);
    Menu().SaveAction()->trigger();
    EXPECT_EQ(Form(), before);
    EXPECT_TRUE(f.ui.Messages().empty());
    // Only what Start installed is left in the folder, so a cancelled Save wrote no file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2) << "Player.ini, Lang";
}

// --- a dropped file ---

// Drags `mime` onto `target` and drops it there, as a file manager does; whether the
// window took the drag.
bool DragAndDrop(QWidget* target, QMimeData* mime) {
    // The drop is sent only if the enter event was accepted, matching what the platform does. A
    // refused drag therefore returns false without ever reaching the drop handler.
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    // The drop is built with the same point, action and data as the enter event. Its accepted flag
    // says whether the window took the files.
    QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

QMimeData* Files(const std::vector<std::filesystem::path>& files) {
    // The caller owns the returned object. Every test wraps it in a unique_ptr, because the events
    // only borrow it.
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const auto& file : files) {
        urls << QUrl::fromLocalFile(QString::fromStdString(file.string()));
    }
    mime->setUrls(urls);
    // File managers offer the names as text too, which an edit field would take.
    mime->setText(urls.front().toString());
    return mime;
}

// A control of 0 stands for the form itself rather than one of its controls.
struct DropCase {
    const char* name;
    int control;
};

class DropOpens : public ProfileWindow, public testing::WithParamInterface<DropCase> {};

TEST_P(DropOpens, TheProfileAsOpenProfileDoes) {
    Profile profile = SampleProfile();
    Put(profile, "gprs", "apn", u"dropped.apn");
    WriteBytes(dir / "fleet.ini", FormatProfile(profile));
    // The static_cast gives both branches of the conditional the same QWidget* type.
    QWidget* target =
        GetParam().control == 0 ? static_cast<QWidget*>(f.form.get()) : f.C(GetParam().control);
    std::unique_ptr<QMimeData> mime(Files({dir / "fleet.ini"}));
    ASSERT_TRUE(DragAndDrop(target, mime.get()));
    // Waits for the field to change, so the test holds whether the file is opened during the drop
    // or after it returns.
    ASSERT_TRUE(test::WaitUntil([&] { return f.form->GetText(ctl::ApnEdit) == u"dropped.apn"; }));
    EXPECT_EQ(Form().values, profile.values);
    EXPECT_TRUE(rig.tracker.Transcript().empty());
}

INSTANTIATE_TEST_SUITE_P(Targets, DropOpens,
                         testing::Values(DropCase{"OnTheForm", 0},
                                         DropCase{"OnAnEditField", ctl::ApnEdit},
                                         DropCase{"OnAPhoneList", ctl::SosPhoneEdit},
                                         DropCase{"OnACheckBox", ctl::BurglarCheck},
                                         DropCase{"OnAPanel", ctl::ServerConfigPanel}),
                         test::RowName());

TEST_F(ProfileWindow, ADroppedForeignFileIsRefusedWithItsName) {
    WriteBytes(dir / "photo.png", std::string("\x89PNG\r\n\x1A\n", 8));
    const Profile before = Form();
    std::unique_ptr<QMimeData> mime(Files({dir / "photo.png"}));
    ASSERT_TRUE(DragAndDrop(f.C(ctl::ApnEdit), mime.get()));
    ASSERT_TRUE(test::WaitUntil([&] { return !f.ui.Messages().empty(); }));
    // The name as the system writes it: the folder may come with '/' on Windows.
    const std::string name = std::filesystem::path(dir / "photo.png").make_preferred().string();
    EXPECT_TRUE(Holds(f.ui.Messages().back(), name + ":")) << test::Narrow(f.ui.Messages().back());
    EXPECT_EQ(Form(), before);
}

TEST_F(ProfileWindow, AProfileDroppedWhileACommandRunsIsNotTaken) {
    Profile profile = SampleProfile();
    Put(profile, "gprs", "apn", u"dropped.apn");
    WriteBytes(dir / "fleet.ini", FormatProfile(profile));
    std::unique_ptr<QMimeData> mime(Files({dir / "fleet.ini"}));
    bool taken = true;
    // As if dropped while Set Parameter runs and lets the window repaint.
    f.form->RunHandler([&] {
        taken = DragAndDrop(f.C(ctl::ApnEdit), mime.get());
        QCoreApplication::processEvents();
    });
    QCoreApplication::processEvents();
    EXPECT_FALSE(taken);
    EXPECT_NE(f.form->GetText(ctl::ApnEdit), u"dropped.apn");
}

TEST_F(ProfileWindow, TwoDroppedFilesAreNotTaken) {
    // Two files at once are refused as a whole. The files are never created because the drop is
    // turned away before anything reads them.
    std::unique_ptr<QMimeData> mime(Files({dir / "a.ini", dir / "b.ini"}));
    EXPECT_FALSE(DragAndDrop(f.form.get(), mime.get()));
}

// --- Compare with Tracker ---

struct SeenRow {
    std::string setting, key, tracker, window;
    bool operator==(const SeenRow&) const = default;
};

// Everything Compare reads from the dialog while it is open. listHasFocus stays false if the
// dialog shows no list.
struct SeenDialog {
    std::string title, heading;
    std::vector<std::string> columns;
    std::vector<SeenRow> rows;
    bool listHasFocus = false;
};

// Triggers Compare with Tracker and reads the dialog it shows, then ends it with `key`.
std::optional<SeenDialog> Compare(ProfileMenu& menu, Qt::Key key = Qt::Key_Escape) {
    // Stays empty when no CompareDialog appears, for example when the tracker cannot be read.
    // Callers test this with has_value.
    std::optional<SeenDialog> seen;
    // The watch must be armed before the trigger: the dialog runs modally inside trigger(), and
    // the lambda runs in its event loop and closes it with `key`.
    WhenShown<CompareDialog> watch([&](CompareDialog* d) {
        SeenDialog s;
        s.title = d->windowTitle().toStdString();
        s.heading = d->Heading()->text().toStdString();
        if (QTreeWidget* list = d->List()) {
            for (int c = 0; c < list->columnCount(); ++c) {
                s.columns.push_back(list->headerItem()->text(c).toStdString());
            }
            for (int r = 0; r < list->topLevelItemCount(); ++r) {
                const QTreeWidgetItem* item = list->topLevelItem(r);
                s.rows.push_back({item->text(0).toStdString(), item->text(1).toStdString(),
                                  item->text(2).toStdString(), item->text(3).toStdString()});
            }
            // Checks that keyboard focus starts on the list, so arrow keys move through the rows.
            s.listHasFocus = d->focusWidget() == list;
        }
        seen = s;
        // The dialog's own focus: the offscreen platform may not have made it the active
        // window yet.
        QTest::keyClick(d->focusWidget() != nullptr ? d->focusWidget() : d, key);
    });
    menu.CompareAction()->trigger();
    return seen;
}

TEST_F(ProfileWindow, CompareListsExactlyTheFieldsThatDifferAndWritesNothing) {
    Click(ctl::GetParameterButton);
    f.form->SetText(ctl::ApnEdit, u"fleet.example");
    f.form->SetChecked(ctl::SecurityGeoFenceCheck, true);
    // Each change is chosen to test one thing. Wakeup "06" against 6 must give no row, so the
    // comparison is by value, not by text.
    f.form->SetText(ctl::SleepHourEdit, u"07");   // 23 on the tracker
    f.form->SetText(ctl::WakeupHourEdit, u"06");  // 6 on the tracker: no change
    // Clearing the list shows up below as an empty quoted value next to the tracker's quoted list.
    f.form->SetText(ctl::SmsPhoneEdit, u"");
    const Profile before = Form();
    const size_t sent = test::SentPayloads(rig.tracker).size();

    const std::optional<SeenDialog> d = Compare(Menu());

    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->title, "Compare with Tracker");
    EXPECT_EQ(d->heading, "Set Parameter would change these values on the tracker:");
    EXPECT_EQ(d->columns, (std::vector<std::string>{"Setting", "Key", "Tracker", "Window"}));
    // The rows appear in a fixed order of their own, not in the order of the edits: the APN was
    // changed first but is listed third.
    EXPECT_EQ(d->rows,
              (std::vector<SeenRow>{
                  {"Security SMS On/Off: Geo Fence", "[security_sms] geo_fence", "off", "on"},
                  {"Sleep Mode: Time to Sleep, Hour", "[sleep] sleep_hour", "23", "07"},
                  {"GSM / GPRS Config: APN", "[gprs] apn", "internet.emome.net", "fleet.example"},
                  {"Phone Config: SMS Phone [ex:****,****,]", "[phones] sms",
                   "\"+886912345678,0917654321,+886955667788,\"", "\"\""},
              }));
    EXPECT_TRUE(d->listHasFocus);
    EXPECT_EQ(Form(), before) << "the window's fields stay as they were";
    // Compare reads the tracker again instead of using the earlier read, yet it sends no write and
    // leaves the form unchanged.
    EXPECT_EQ(test::SentPayloads(rig.tracker).size(), sent + 53) << "one read";
    EXPECT_FALSE(SentAnyWrite(rig.tracker));
    EXPECT_EQ(f.ui.Messages(), std::vector<std::u16string>{std::u16string(msg::kGetFinish)})
        << "the read for the comparison says nothing";
}

TEST_F(ProfileWindow, CompareSaysSoWhenNothingDiffersAndEnterCloses) {
    Click(ctl::GetParameterButton);
    // Return must close the dialog as Escape does. Otherwise the modal loop would not end and
    // Compare would not return.
    const std::optional<SeenDialog> d = Compare(Menu(), Qt::Key_Return);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->heading,
              "The tracker holds every value shown in the window: Set Parameter would change "
              "nothing.");
    EXPECT_TRUE(d->rows.empty());
}

TEST(ProfileWindowWithoutTracker, CompareSaysUsbConnectFailureAndShowsNoList) {
    // No link to a tracker, so Compare can only fail its read.
    FormFixture f;
    ASSERT_TRUE(f.Show());
    // With no language file, start-up may already have shown boxes. Counting them first makes the
    // check below count only Compare's box.
    const size_t before = f.ui.Messages().size();  // no language file beside it
    const std::optional<SeenDialog> d = Compare(f.form->Profiles());
    EXPECT_FALSE(d.has_value());
    ASSERT_EQ(f.ui.Messages().size(), before + 1);
    EXPECT_EQ(f.ui.Messages().back(), msg::kUsbConnectFailure);
}

// --- the menu, its keys and its language ---

// Opens the context menu of `target` with `open` and returns the texts of its entries.
std::vector<std::string> MenuEntries(const std::function<void()>& open) {
    // Separators are recorded as "-", so the expected lists can show where an edit field's own
    // entries end.
    std::vector<std::string> entries;
    WhenShown<QMenu> watch([&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            entries.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        }
        // Closing ends the menu's modal loop, so open() returns and the collected entries can be
        // returned.
        menu->close();
    });
    open();
    return entries;
}

const std::vector<std::string> kEntries{"Open Profile\u2026", "Save Profile\u2026",
                                        "Compare with Tracker\u2026"};

TEST_F(ProfileWindow, RightClickOnTheFormShowsTheThreeEntries) {
    // A check box, a button and a panel: controls with no context menu of their own all get the
    // three profile entries.
    for (const int id : {ctl::BurglarCheck, ctl::GetParameterButton, ctl::ServerConfigPanel}) {
        const std::vector<std::string> entries = MenuEntries([&] {
            QWidget* w = f.C(id);
            QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(3, 3),
                                w->mapToGlobal(QPoint(3, 3)));
            QApplication::sendEvent(w, &e);
        });
        EXPECT_EQ(entries, kEntries) << id;
    }
}

TEST_F(ProfileWindow, AnEditFieldKeepsItsOwnEntriesAndGetsTheThreeBelow) {
    const std::vector<std::string> entries = MenuEntries([&] {
        f.C(ctl::ApnEdit)->setFocus();
        // Shift+F10 opens the context menu of the focused control. An edit field keeps its
        // standard entries, such as Qt's "&Paste\tCtrl+V", and adds a separator and the three
        // entries at the end.
        QTest::keyClick(f.C(ctl::ApnEdit), Qt::Key_F10, Qt::ShiftModifier);
    });
    // More than four entries are needed, so the last four can be taken with the separator
    // included.
    ASSERT_GT(entries.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(entries.end() - 4, entries.end()),
              (std::vector<std::string>{"-", kEntries[0], kEntries[1], kEntries[2]}));
    EXPECT_NE(std::find(entries.begin(), entries.end(), "&Paste\tCtrl+V"), entries.end())
        << entries.front();
}

struct MenuKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

class MenuKeys : public ProfileWindow, public testing::WithParamInterface<MenuKey> {};

TEST_P(MenuKeys, OpenTheMenuWhereTheFocusIs) {
    f.C(ctl::BurglarCheck)->setFocus();
    const std::vector<std::string> entries = MenuEntries([&] {
        // Sent to whichever widget has focus, to check that the keys work from where the focus is.
        QTest::keyClick(QApplication::focusWidget(), GetParam().key, GetParam().modifiers);
    });
    EXPECT_EQ(entries, kEntries);
}

INSTANTIATE_TEST_SUITE_P(Keys, MenuKeys,
                         testing::Values(MenuKey{"MenuKey", Qt::Key_Menu, Qt::NoModifier},
                                         MenuKey{"ShiftF10", Qt::Key_F10, Qt::ShiftModifier}),
                         test::RowName());

// Opened from the keyboard, the menu highlights its first entry (which a screen reader then
// says), and Enter runs it.
TEST_F(ProfileWindow, EnterInTheMenuRunsTheEntryTheFormsKeyFilterNotwithstanding) {
    f.C(ctl::BurglarCheck)->setFocus();
    bool shown = false;
    QString highlighted;
    WhenShown<QMenu> watch([&](QMenu* menu) {
        shown = true;
        // Waits for the highlight to appear, because a menu opened from the keyboard may highlight
        // its first entry only after it is shown.
        QTest::qWaitFor([menu] { return menu->activeAction() != nullptr; }, 20000);
        highlighted = menu->activeAction() != nullptr ? menu->activeAction()->text() : QString();
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // Open runs after Enter and shows a dialog. Answering it with nullopt cancels it, so the
    // Events entry is the only trace the test waits for.
    f.ui.QueueDialogAnswer(std::nullopt);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(test::WaitUntil([&] { return !f.ui.Events().empty(); }));
    EXPECT_TRUE(shown);
    EXPECT_EQ(highlighted, f.form->Profiles().OpenAction()->text());
    EXPECT_EQ(f.ui.Events().front().kind, test::RecordingUi::Event::OpenDialog);
}

struct Shortcut {
    const char* name;
    int focus;
    Qt::Key key;
    test::RecordingUi::Event::Kind asks;
};

class Shortcuts : public ProfileWindow, public testing::WithParamInterface<Shortcut> {};

TEST_P(Shortcuts, WorkWhicheverControlHasTheFocus) {
    f.C(GetParam().focus)->setFocus();
    // Ctrl+O and Ctrl+S open a dialog, which is cancelled here. The single recorded event shows
    // the shortcut fired once, whichever control had focus.
    f.ui.QueueDialogAnswer(std::nullopt);
    QTest::keyClick(QApplication::focusWidget(), GetParam().key, Qt::ControlModifier);
    const auto events = f.ui.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, GetParam().asks);
}

INSTANTIATE_TEST_SUITE_P(Keys, Shortcuts,
                         testing::Values(Shortcut{"OpenFromACheckBox", ctl::BurglarCheck, Qt::Key_O,
                                                  test::RecordingUi::Event::OpenDialog},
                                         Shortcut{"OpenFromAnEdit", ctl::ApnEdit, Qt::Key_O,
                                                  test::RecordingUi::Event::OpenDialog},
                                         Shortcut{"OpenFromAPhoneList", ctl::ScuPhoneEdit,
                                                  Qt::Key_O, test::RecordingUi::Event::OpenDialog},
                                         Shortcut{"SaveFromTheModeList", ctl::ModeCombo, Qt::Key_S,
                                                  test::RecordingUi::Event::SaveDialog},
                                         Shortcut{"SaveFromAButton", ctl::SetDefaultButton,
                                                  Qt::Key_S, test::RecordingUi::Event::SaveDialog}),
                         test::RowName());

struct LanguageCase {
    const char* name;
    const char* file;
    std::vector<std::string> entries;
    std::string title;
};

class MenuLanguage : public ProfileWindow, public testing::WithParamInterface<LanguageCase> {
protected:
    // Empty, so the fixture does not install English before each case writes or chooses its own
    // language file.
    void SetUp() override {}
};

TEST_P(MenuLanguage, TheMenuAndTheDialogSpeakTheLanguageShown) {
    const LanguageCase& c = GetParam();
    if (std::string(c.file) == "Old.ini") {
        // A language file of before the menu: the form's eight sections alone.
        const QString data = QStringLiteral(QUARNEL_DATA_DIR);
        QStringList lines;
        QFile english(data + "/Lang/English.ini");
        ASSERT_TRUE(english.open(QIODevice::ReadOnly));
        const QByteArray bytes = english.readAll();
        // The language file is read as UTF-16 code units, half as many as its bytes. A leading
        // byte-order mark is removed before the text is cut.
        QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                                          bytes.size() / 2);
        if (text.startsWith(QChar(0xFEFF))) {
            text.remove(0, 1);
        }
        // Keeps only the text before the [PROFILE] section. That gives a language file with no
        // menu texts, which must fall back to the English entries.
        text.truncate(text.indexOf(QStringLiteral("[PROFILE]")));
        lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_TRUE(QDir().mkpath(f.programDir.path() + "/Lang"));
        ASSERT_TRUE(test::WriteProgramTextFile(f.programDir.path() + "/Lang/Old.ini", lines));
    }
    Start(QString::fromLatin1(c.file));
    const std::vector<std::string> entries = MenuEntries([&] {
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(3, 3),
                            f.form->mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(f.form.get(), &e);
    });
    EXPECT_EQ(entries, c.entries);
    EXPECT_EQ(Menu().Menu()->accessibleName().isEmpty(), false);
    // A read first, so Compare has a tracker to compare with and shows its dialog, whose title is
    // checked in the chosen language.
    Click(ctl::GetParameterButton);
    const std::optional<SeenDialog> d = Compare(Menu());
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->title, c.title);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, MenuLanguage,
    testing::Values(LanguageCase{"English", "English.ini", kEntries, "Compare with Tracker"},
                    LanguageCase{"Russian",
                                 "Russian.ini",
                                 {"Открыть профиль…", "Сохранить профиль…", "Сравнить с трекером…"},
                                 "Сравнение с трекером"},
                    LanguageCase{"ChineseTraditional",
                                 "ChineseTraditional.ini",
                                 {"開啟設定檔…", "儲存設定檔…", "與追蹤器比較…"},
                                 "與追蹤器比較"},
                    LanguageCase{"WrittenBeforeTheMenuFallsBackToEnglish", "Old.ini", kEntries,
                                 "Compare with Tracker"}),
    test::RowName());

}  // namespace
}  // namespace quarnel
