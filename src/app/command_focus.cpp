// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/command_focus.h"

#include <QEvent>
#include <QWidget>

namespace quarnel {

CommandFocus::CommandFocus(QWidget& window, const std::vector<QWidget*>& buttons)
    : QObject(&window), m_window(window) {
    for (QWidget* button : buttons) {
        button->installEventFilter(this);
    }
}

bool CommandFocus::eventFilter(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<QWidget*>(watched);
    if (button == nullptr) {
        return false;
    }
    if (event->type() == QEvent::FocusOut && !button->isEnabled()) {
        // Disabled while it had the focus: Qt has given the focus to the next control
        // already (or to none), and the window remembers which. A command disables several
        // buttons one after the other; the focus that Qt moves on from one to the next
        // still belongs to the first.
        if (m_button == nullptr || button != m_movedTo) {
            m_button = button;
        }
        m_movedTo = m_window.focusWidget();
    } else if (event->type() == QEvent::EnabledChange && button->isEnabled() &&
               button == m_button) {
        const bool untouched = m_window.focusWidget() == m_movedTo;
        m_button = nullptr;
        m_movedTo = nullptr;
        if (untouched) {
            button->setFocus(Qt::OtherFocusReason);
        }
    }
    return false;
}

}  // namespace quarnel
