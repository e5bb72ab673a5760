// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace quarnel::test {

// Looks at a window that the test's next action opens and runs modally (a dialog, a
// popup menu): `inspect` runs inside that window's own event loop, once it is shown, and
// must close it. Arm it, then act; it does nothing if no such window appears within
// `timeoutMs`. Returns whether it saw one, once the action has returned.
template <typename W>
class WhenShown {
public:
    explicit WhenShown(std::function<void(W*)> inspect, int timeoutMs = 10000)
        : m_inspect(std::move(inspect)) {
        m_timer = new QTimer(qApp);
        m_timer->setInterval(5);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { Look(); });
        m_timer->start();
        QTimer::singleShot(timeoutMs, m_timer, [t = m_timer] { t->stop(); });
    }
    ~WhenShown() { delete m_timer; }
    WhenShown(const WhenShown&) = delete;
    WhenShown& operator=(const WhenShown&) = delete;

    bool Seen() const { return m_seen; }

private:
    void Look() {
        W* found = nullptr;
        if (QWidget* popup = QApplication::activePopupWidget()) {
            found = qobject_cast<W*>(popup);
        }
        if (found == nullptr) {
            found = qobject_cast<W*>(QApplication::activeModalWidget());
        }
        if (found == nullptr || !found->isVisible()) {
            return;
        }
        m_timer->stop();
        m_seen = true;
        m_inspect(found);
    }

    std::function<void(W*)> m_inspect;
    QTimer* m_timer = nullptr;
    bool m_seen = false;
};

}  // namespace quarnel::test
