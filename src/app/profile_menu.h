// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QPointer>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/profile_texts.h"
#include "device/device_link.h"
#include "form/form_access.h"
#include "form/ui_services.h"
#include "i18n/lang_table.h"

class QAction;
class QMenu;
class QWidget;

namespace quarnel {

class SystemMenuEntries;

// What the profile menu works with, all of it the window's.
struct ProfileMenuSetup {
    QWidget& window;          // the form: its widgets get the menu and take dropped files
    FormAccess& form;         // its fields
    UiServices& ui;           // its message boxes and file dialogs
    DeviceLink link;          // the tracker, for Compare with Tracker
    const CLangTable& texts;  // the language shown
    // Runs a command as the window runs its handlers (an exception ends it in the error box).
    std::function<void(const std::function<void()>&)> run;
    // Whether one of the window's commands is running (and letting the window repaint): a
    // profile dropped meanwhile is not taken, so it cannot fill the fields under it.
    std::function<bool()> busy;
    // The time a saved profile records as the moment its values were taken (UTC).
    std::function<std::time_t()> now;
};

// Profiles in the window: "Open Profile…" (Ctrl+O, or a profile file dropped on the window),
// "Save Profile…" (Ctrl+S) and "Compare with Tracker…", in a context menu of the form (right
// click, the Menu key, Shift+F10; in an edit field, below the field's own entries) and, on
// Windows, in the window's system menu. Nothing of the form's own controls is moved or
// changed: the menu lives beside them.
//
// - Open checks the profile exactly as `quarnelctl set` does; a profile it refuses changes
//   no field, and a message box names the file and each problem's line and value.
//   Otherwise the values go into the fields as Get Parameter would put them there, and
//   nothing is sent: Set Parameter writes them, as ever.
// - Save writes the fields as `quarnelctl get` writes a profile, private to the user (it
//   holds passwords).
// - Compare reads the tracker as Get Parameter does, into a form of its own (the window's
//   fields stay as they are), and lists what Set Parameter would change.
// Window's thread only.
class ProfileMenu final : public QObject {
    Q_OBJECT
public:
    explicit ProfileMenu(ProfileMenuSetup setup);
    ~ProfileMenu() override;

    // The commands, as the menu, the shortcuts, the system menu and a drop run them.
    void OpenProfile();
    void OpenProfileFile(const std::filesystem::path& path);
    void SaveProfile();
    void CompareWithTracker();

    QAction* OpenAction() const { return m_open; }
    QAction* SaveAction() const { return m_save; }
    QAction* CompareAction() const { return m_compare; }

    // The form's menu, as a right click on the form shows it.
    QMenu* Menu() const { return m_menu; }
    // The system menu's entries (nothing but on Windows).
    const SystemMenuEntries& SystemMenu() const { return *m_systemMenu; }
    SystemMenuEntries& SystemMenu() { return *m_systemMenu; }

    // Shows the menu for `widget` (the form, or a control in it) at the global point `at`,
    // as a context-menu request would: an edit field's own menu with the three entries below
    // its own, the form's menu for anything else. Opened from the keyboard, its first entry
    // that can be chosen is highlighted, as menus opened with the menu key are elsewhere: a
    // screen reader then says it (a Qt menu with nothing highlighted opens without a word).
    // Returns once the menu has closed.
    void ShowMenu(QWidget* widget, const QPoint& at, bool fromKeyboard = false);

    // Puts the texts of the language shown on the actions and the system menu.
    void ApplyTexts();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::u16string Text(ProfileText text) const;
    FileDialogOptions ProfileFiles() const;
    void Watch(QWidget* widget);

    ProfileMenuSetup m_setup;
    QAction* m_open = nullptr;
    QAction* m_save = nullptr;
    QAction* m_compare = nullptr;
    QMenu* m_menu = nullptr;
    std::unique_ptr<SystemMenuEntries> m_systemMenu;
    bool m_shown = false;
};

}  // namespace quarnel
