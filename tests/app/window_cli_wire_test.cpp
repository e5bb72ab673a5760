// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The window and quarnelctl drive one implementation of Set Parameter: the same field
// values, typed into the real form and clicked, or written from a profile by
// `quarnelctl set`, put the same bytes on the wire.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <filesystem>

#include "app/profile_menu.h"
#include "cli/cli_rig.h"
#include "form/control_ids.h"
#include "form/messages.h"
#include "form_fixture.h"
#include "profile/profile_form.h"
#include "profile/profile_samples.h"
#include "profile/profile_write.h"
#include "support/sim_fixture.h"

namespace quarnel {
namespace {

TEST(WindowAndCommandLine, SetParameterSendsTheSameBytesAsQuarnelctlSet) {
    Profile profile = test::SampleProfile();
    test::Put(profile, "phones", "sms", u"1,,22,333");
    test::Put(profile, "gprs", "apn", u"Z\u00FCrich");

    // quarnelctl set writes the profile, then reads the tracker back.
    test::Scratch dir;
    const std::string file = dir.Write("fleet.ini", FormatProfile(profile));
    test::CliRig cli(sim::FactoryState());
    ASSERT_EQ(cli.Run({"set", file}).status, 0);

    // The window, with the shipped settings and English texts beside it: the same values in
    // the real form, then a click on Set Parameter and one on Get Parameter.
    test::SimRig rig(sim::FactoryState());
    test::FormFixture window(rig.Link());
    const std::filesystem::path programDir = window.programDir.path().toStdString();
    const std::filesystem::path data = QUARNEL_DATA_DIR;
    std::filesystem::copy_file(data / "Player.ini", programDir / "Player.ini");
    std::filesystem::create_directory(programDir / "Lang");
    std::filesystem::copy_file(data / "Lang" / "English.ini", programDir / "Lang" / "English.ini");
    ASSERT_TRUE(window.Show());
    ASSERT_EQ(window.form->ItemCount(ctl::ModeCombo), 4);
    FillForm(profile, *window.form);
    for (int button : {ctl::SetParameterButton, ctl::GetParameterButton}) {
        QTest::mouseClick(window.C(button), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    }
    ASSERT_EQ(window.ui.Messages(), (std::vector<std::u16string>{std::u16string(msg::kSetFinish),
                                                                 std::u16string(msg::kGetFinish)}));

    const auto fromWindow = test::SentReports(rig.tracker);
    EXPECT_EQ(fromWindow.size(), 52u + 53u);
    EXPECT_EQ(test::SentReports(cli.tracker), fromWindow);
    EXPECT_TRUE(rig.tracker.ProtocolNotes().empty());
}

// A profile is the same file whichever side writes it: the window's Save Profile after Get
// Parameter, and quarnelctl get, at the same moment and from the same tracker.
class ProfilesOfBothSides : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path programDir = window.programDir.path().toStdString();
        const std::filesystem::path data = QUARNEL_DATA_DIR;
        std::filesystem::copy_file(data / "Player.ini", programDir / "Player.ini");
        std::filesystem::create_directory(programDir / "Lang");
        std::filesystem::copy_file(data / "Lang" / "English.ini",
                                   programDir / "Lang" / "English.ini");
        window.form.reset();
        DlgOptions options;
        options.programDir = programDir;
        options.now = [this] { return cli.now; };
        window.form = std::make_unique<CQuarnelDlg>(rig.Link(), window.ui, options);
        ASSERT_TRUE(window.Show());
        QTest::mouseClick(window.C(ctl::GetParameterButton), Qt::LeftButton, Qt::NoModifier,
                          QPoint(4, 4));
    }

    void SaveFromWindow(const std::string& file) {
        window.ui.QueueDialogAnswer(std::filesystem::path(file));
        window.form->Profiles().SaveAction()->trigger();
    }

    // Both trackers start as the demonstration tracker, with its IMEI and firmware.
    test::CliRig cli{sim::DemoState()};
    test::SimRig rig{sim::DemoState()};
    test::FormFixture window{rig.Link()};
    test::Scratch dir;
};

TEST_F(ProfilesOfBothSides, TheWindowSavesByteForByteWhatGetWrites) {
    const std::string fromCli = dir.File("get.ini");
    ASSERT_EQ(cli.Run({"get", "-o", fromCli}).status, 0);
    SaveFromWindow(dir.File("window.ini"));
    EXPECT_EQ(test::ReadFile(dir.File("window.ini")), test::ReadFile(fromCli));

    // And set takes the window's file as its own.
    const test::CliRig::Result set = cli.Run({"set", dir.File("window.ini")});
    EXPECT_EQ(set.status, 0) << set.err;
}

TEST_F(ProfilesOfBothSides, AProfileOfGetOpensInTheWindowAndSavesBackTheSame) {
    // A configuration other than the window's, written into the command line's tracker and
    // read from it as a profile.
    Profile other = test::SampleProfile();
    test::Put(other, "gprs", "apn", u"fleet.example");
    test::Put(other, "phones", "sos", u"112,");
    test::Put(other, "sleep", "mode", u"off");
    ASSERT_EQ(cli.Run({"set", dir.Write("other.ini", FormatProfile(other))}).status, 0);
    const std::string fromCli = dir.File("get.ini");
    ASSERT_EQ(cli.Run({"get", "-o", fromCli}).status, 0);

    window.ui.QueueDialogAnswer(std::filesystem::path(fromCli));
    window.form->Profiles().OpenAction()->trigger();
    ASSERT_EQ(window.form->GetText(ctl::ApnEdit), u"fleet.example");
    SaveFromWindow(dir.File("window.ini"));
    EXPECT_EQ(test::ReadFile(dir.File("window.ini")), test::ReadFile(fromCli));
}

}  // namespace
}  // namespace quarnel
