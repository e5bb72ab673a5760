// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// Systems whose window managers own the title bar's menu: nothing is added there.
#include "app/system_menu.h"

namespace quarnel {

struct SystemMenuEntries::Impl {};

SystemMenuEntries::SystemMenuEntries(QWidget&, std::vector<QAction*>) {}

SystemMenuEntries::~SystemMenuEntries() = default;

void SystemMenuEntries::Update() {}

std::vector<std::u16string> SystemMenuEntries::Texts() const {
    return {};
}

bool SystemMenuEntries::Choose(size_t) {
    return false;
}

}  // namespace quarnel
