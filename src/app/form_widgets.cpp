// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/form_widgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QElapsedTimer>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <memory>

#include "app/line_edit_accessible.h"

namespace quarnel {

namespace {

// What a screen reader reads of a form progress bar: its name and description as any
// widget's, and as its value the position last told (FormProgressBar::ToldValue), as a
// percentage, as the Get GPS Log button shows it.
class ProgressAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    // Made by the factory below for each FormProgressBar; the widget it wraps has the progress-bar
    // role.
    explicit ProgressAccessible(FormProgressBar* bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    // Screen readers reach the value through this cast; every other interface comes from the base
    // widget's.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            // The value is the one last told, not the one drawn: a bar drawn at 37 and last told
            // at 30 reads "30%".
            return QString::number(Bar()->ToldValue()) + QLatin1Char('%');
        }
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return Bar()->ToldValue(); }
    // Assistive tools only read the value; setting it does nothing.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return Bar()->maximum(); }
    QVariant minimumValue() const override { return Bar()->minimum(); }
    QVariant minimumStepSize() const override { return 0; }

private:
    FormProgressBar* Bar() const { return static_cast<FormProgressBar*>(widget()); }
};

// Matches the two form classes by their exact class name and returns null for anything else, so Qt
// falls back to its usual interfaces for every other object.
QAccessibleInterface* FormAccessibleFactory(const QString& className, QObject* object) {
    if (object == nullptr || !object->isWidgetType()) {
        return nullptr;
    }
    if (className == QLatin1String(FormProgressBar::staticMetaObject.className())) {
        return new ProgressAccessible(static_cast<FormProgressBar*>(object));
    }
    if (className == QLatin1String(FormLineEdit::staticMetaObject.className())) {
        return new LineEditAccessible(static_cast<FormLineEdit*>(object));
    }
    return nullptr;
}

// Qt keeps a list of interface factories for the process; ours is added once.
void InstallFormAccessibleFactory() {
    // A function-local static is initialised only once, so the factory is installed by whichever
    // form widget is constructed first, and later constructors do nothing.
    static const bool installed = [] {
        QAccessible::installFactory(FormAccessibleFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace

FormLineEdit::FormLineEdit(QWidget* parent, bool readOnly) : QLineEdit(parent) {
    InstallFormAccessibleFactory();
    // The frame is off because paintEvent draws the one-pixel border itself; the one-pixel text
    // margins keep the text clear of it.
    setFrame(false);
    setTextMargins(1, 1, 1, 1);
    setReadOnly(readOnly);
    if (readOnly) {
        QPalette p = palette();
        // Read-only fields paint their base in the window colour.
        p.setBrush(QPalette::Base, p.window());
        setPalette(p);
    }
}

void FormLineEdit::focusInEvent(QFocusEvent* event) {
    // The delayed selection applies only to Tab, Backtab and shortcut focus, and only when nothing
    // is selected yet and no input mask is set; clicks and focus set by code take Qt's usual path
    // unchanged.
    const bool selects = (event->reason() == Qt::TabFocusReason ||
                          event->reason() == Qt::BacktabFocusReason ||
                          event->reason() == Qt::ShortcutFocusReason) &&
                         !hasSelectedText() && inputMask().isEmpty();
    if (!selects) {
        QLineEdit::focusInEvent(event);
        return;
    }
    // Everything Qt's line edit does on taking the focus but the selection, which waits until
    // the window has told of the focus (it does so as soon as this returns).
    QFocusEvent quiet(QEvent::FocusIn, Qt::OtherFocusReason);
    // With OtherFocusReason, Qt's line edit runs its focus handling but does not select all, so at
    // this point nothing has been selected.
    QLineEdit::focusInEvent(&quiet);
    m_selectAllPending = true;
    // A queued call runs only after this event has been handled, by which time the window has told
    // of the focus.
    QMetaObject::invokeMethod(this, &FormLineEdit::SelectAllIfPending, Qt::QueuedConnection);
}

bool FormLineEdit::event(QEvent* event) {
    // Input events make the pending selection before the base class handles them, so the first
    // typed key replaces the whole text, just as with an immediate selection.
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            SelectAllIfPending();
            break;
        case QEvent::FocusOut:
            // Focus lost before the queued call ran: it is dropped, and the queued call then does
            // nothing.
            m_selectAllPending = false;
            break;
        default:
            break;
    }
    return QLineEdit::event(event);
}

void FormLineEdit::SelectAllIfPending() {
    if (m_selectAllPending) {
        m_selectAllPending = false;
        // The selection is made only while the field still has the focus.
        if (hasFocus()) {
            selectAll();
        }
    }
}

void FormLineEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // The rectangle is shrunk by one pixel on the right and bottom so that the border's one-pixel
    // pen stays inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

PhoneEdit::PhoneEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Tab and Backtab move the focus instead of being typed into the list.
    setTabChangesFocus(true);
}

PanelBox::PanelBox(QWidget* parent, bool flat) : QGroupBox(parent), m_flat(flat) {
    setFocusPolicy(Qt::NoFocus);
    // Clicks pass through to the controls drawn over the panel.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PanelBox::paintEvent(QPaintEvent* event) {
    if (!m_flat) {
        QGroupBox::paintEvent(event);
        return;
    }
    // Flat panels draw their frame with the Dark colour and leave out the style's bevel; the
    // label's rectangle is then filled with the window colour so the frame line does not run
    // through the title.
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect frame =
        style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, this);
    const QRect label =
        style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);

    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    if (!title().isEmpty()) {
        painter.fillRect(label, palette().window());
        style()->drawItemText(&painter, label,
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(),
                              isEnabled(), title(), QPalette::WindowText);
    }
}

FormProgressBar::FormProgressBar(QWidget* parent, bool smooth)
    : QProgressBar(parent), m_smooth(smooth) {
    InstallFormAccessibleFactory();
    setTextVisible(false);
    setFocusPolicy(Qt::NoFocus);
    // The default clock is a timer shared by the lambda and started on its first call, so the
    // first reading is 0 and later readings count milliseconds from it.
    m_now = [clock = std::make_shared<QElapsedTimer>()] {
        if (!clock->isValid()) {
            clock->start();
        }
        return clock->elapsed();
    };
    // m_everTold is still false, so the first SetPosition tells whatever value it is given, even
    // this one.
    m_position = value();
    m_pending.setSingleShot(true);
    // The timer tells m_position as it stands when it fires, which is the latest position, not the
    // one that started the timer.
    connect(&m_pending, &QTimer::timeout, this, [this] { Tell(m_position); });
}

void FormProgressBar::SetPosition(int position) {
    // std::clamp needs its low bound not above its high one, and the max() keeps that true for an
    // inverted range. With a range of 0 to 100, a position of 120 becomes 100.
    position = std::clamp(position, minimum(), std::max(minimum(), maximum()));
    // Once something has been told, a repeat of the same position is ignored.
    if (position == m_position && m_everTold) {
        return;
    }
    m_position = position;
    update();
    const qint64 since = m_now() - m_toldAt;
    // The position is told at once the first time, at either end of the range, or when 500 ms have
    // passed since the last tell; otherwise a single tell is scheduled for the rest of the
    // interval. Told at 1000 ms, a move at 1200 ms starts a 300 ms timer; further moves before
    // then only redraw, and at 1500 ms the latest position is told.
    if (!m_everTold || position == minimum() || position == maximum() ||
        since >= kToldIntervalMs) {
        // Stopping the timer keeps a pending tell from repeating this one later.
        m_pending.stop();
        Tell(position);
    } else if (!m_pending.isActive()) {
        m_pending.start(static_cast<int>(kToldIntervalMs - since));
    }
}

void FormProgressBar::Tell(int position) {
    m_everTold = true;
    // The next interval is counted from this moment.
    m_toldAt = m_now();
    // Qt's bar tells screen readers of the new value itself.
    setValue(position);
}

void FormProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(palette().window());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const QRect inner = rect().adjusted(2, 2, -2, -2);
    // The span is computed in long long because the difference between two ints can exceed int.
    const long long span = static_cast<long long>(maximum()) - minimum();
    if (span <= 0 || inner.width() <= 0) {
        return;
    }
    // With an inner width of 100, a range of 0 to 200 and a position of 50, filled is 25.
    const int filled = static_cast<int>(inner.width() * (m_position - minimum()) / span);
    const QBrush bar = palette().highlight();
    if (m_smooth) {
        painter.fillRect(QRect(inner.left(), inner.top(), filled, inner.height()), bar);
        return;
    }
    // Blocks two thirds as wide as the bar is high, two pixels apart; a block is drawn as
    // soon as the position reaches into it, cut at the bar's end.
    const int block = std::max(2, inner.height() * 2 / 3);
    // The clip cuts the last block at the bar's inner edge.
    painter.setClipRect(inner);
    for (int x = 0; x < filled; x += block + 2) {
        painter.fillRect(QRect(inner.left() + x, inner.top(), block, inner.height()), bar);
    }
}

}  // namespace quarnel
