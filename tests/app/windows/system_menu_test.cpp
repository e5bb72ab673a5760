// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's system menu on Windows: the three profile entries, in the language shown,
// and each runs its command. The window needs a system window of its own here, so this
// program runs on Qt's windows platform rather than offscreen.
#include "app/system_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>

#include "app/profile_menu.h"
#include "app/quarnel_app.h"
#include "form_fixture.h"
#include "program_files.h"

namespace quarnel {
namespace {

using test::FormFixture;

// Wine gives a window a system window only where it has a display to draw on; the CI's
// Windows stage has none.
constexpr const char* kNoSystemWindow =
    "no system window can be made here (Wine without a display): the system menu is not tried";

TEST(SystemMenu, HoldsTheProfileEntriesInTheLanguageShown) {
    for (const char* language : {"English.ini", "Russian.ini"}) {
        FormFixture f;
        ASSERT_TRUE(test::InstallLanguage(f.programDir.path(), QString::fromLatin1(language)));
        f.Rebuild();
        if (!f.Show()) {
            GTEST_SKIP() << kNoSystemWindow;
        }
        const ProfileMenu& menu = f.form->Profiles();
        const std::vector<std::u16string> expected{
            (menu.OpenAction()->text() + u'\t' + QStringLiteral("Ctrl+O")).toStdU16String(),
            (menu.SaveAction()->text() + u'\t' + QStringLiteral("Ctrl+S")).toStdU16String(),
            menu.CompareAction()->text().toStdU16String(),
        };
        EXPECT_EQ(menu.SystemMenu().Texts(), expected) << language;
    }
}

TEST(SystemMenu, EachEntryRunsItsCommand) {
    FormFixture f;
    ASSERT_TRUE(test::InstallLanguage(f.programDir.path(), QStringLiteral("English.ini")));
    f.Rebuild();
    if (!f.Show()) {
        GTEST_SKIP() << kNoSystemWindow;
    }
    SystemMenuEntries& menu = f.form->Profiles().SystemMenu();
    const size_t before = f.ui.Events().size();

    f.ui.QueueDialogAnswer(std::nullopt);
    ASSERT_TRUE(menu.Choose(0));
    ASSERT_TRUE(test::WaitUntil([&] { return f.ui.Events().size() == before + 1; }));
    EXPECT_EQ(f.ui.Events().back().kind, test::RecordingUi::Event::OpenDialog);

    f.ui.QueueDialogAnswer(std::nullopt);
    ASSERT_TRUE(menu.Choose(1));
    ASSERT_TRUE(test::WaitUntil([&] { return f.ui.Events().size() == before + 2; }));
    EXPECT_EQ(f.ui.Events().back().kind, test::RecordingUi::Event::SaveDialog);

    // No tracker here: the comparison says so.
    ASSERT_TRUE(menu.Choose(2));
    ASSERT_TRUE(test::WaitUntil([&] { return f.ui.Events().size() == before + 3; }));
    EXPECT_EQ(f.ui.Events().back().text, u"USB CONNECT FAILURE");
}

}  // namespace
}  // namespace quarnel

int main(int argc, char** argv) {
    // A real system window, which the offscreen platform does not give.
    qputenv("QT_QPA_PLATFORM", "windows");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    quarnel::ConfigureApplication(app);
    return RUN_ALL_TESTS();
}
