// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QWidget;

namespace quarnel {

// Entries of the window's system menu (the title bar's menu, Alt+Space), where the system
// lets a program add to it: on Windows, where a dialog program's own commands customarily
// go there too. Elsewhere it adds nothing (the same commands are in the form's own menu).
// Window's thread only; the window and the actions outlive this.
class SystemMenuEntries final {
public:
    SystemMenuEntries(QWidget& window, std::vector<QAction*> actions);
    ~SystemMenuEntries();
    SystemMenuEntries(const SystemMenuEntries&) = delete;
    SystemMenuEntries& operator=(const SystemMenuEntries&) = delete;

    // Puts the actions' texts and shortcuts on the entries, adding them (after a separator)
    // the first time. Needs the window's own system window, so call it once it is shown.
    void Update();

    // The entries as the system menu holds them, in order ("Open Profile…\tCtrl+O"); empty
    // where the system has no such menu or the window has none.
    std::vector<std::u16string> Texts() const;

    // Chooses entry `index` as the user would, through the system's own message: the action
    // runs. False when there is no such entry.
    bool Choose(size_t index);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace quarnel
