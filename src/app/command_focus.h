// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

class QWidget;

namespace quarnel {

// Keeps the keyboard focus with a command's button across the command. A command disables
// its button while it runs, and Qt moves the focus of a disabled control on to the next
// one: after Get Parameter the focus would rest on Set Parameter, where one more Space
// writes the tracker. When the button comes back and the focus is still where Qt moved it
// (in the window, which a message box may have made inactive meanwhile), the focus returns
// to the button; a screen reader says so, which is also how it tells the end of a log
// download. A user who has moved the focus on keeps it where they put it.
// Window's thread only; lives as long as `window`.
class CommandFocus final : public QObject {
    Q_OBJECT
public:
    CommandFocus(QWidget& window, const std::vector<QWidget*>& buttons);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    QPointer<QWidget> m_button;   // the button whose focus Qt moved on
    QPointer<QWidget> m_movedTo;  // where Qt moved it (nullptr: nowhere)
};

}  // namespace quarnel
