// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/line_edit_accessible.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QValidator>
#include <algorithm>

namespace quarnel {

// Serves both the text and the editable-text interfaces for a line edit, reading everything from
// the QLineEdit it wraps.
LineEditAccessible::LineEditAccessible(QLineEdit* edit)
    : QAccessibleWidget(edit, QAccessible::EditableText) {}

QLineEdit* LineEditAccessible::Edit() const {
    return static_cast<QLineEdit*>(widget());
}

// Every offset and count below uses this text. A password field reads as the mask characters Qt
// shows, and a field with no echo reads as Qt's empty display text.
QString LineEditAccessible::Shown() const {
    return Edit()->echoMode() == QLineEdit::Normal ? Edit()->text() : Edit()->displayText();
}

void* LineEditAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface) {
        return static_cast<QAccessibleTextInterface*>(this);
    }
    if (type == QAccessible::EditableTextInterface) {
        return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QString LineEditAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) {
        return Shown();
    }
    return QAccessibleWidget::text(t);
}

void LineEditAccessible::setText(QAccessible::Text t, const QString& text) {
    if (t != QAccessible::Value) {
        QAccessibleWidget::setText(t, text);
        return;
    }
    // Setting the value goes through Edited with the caret at the end, so the same read-only and
    // validator checks apply as for the other edits.
    Edited(text, static_cast<int>(text.size()));
}

QAccessible::State LineEditAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    // Read-only and editable are exclusive: a field reports exactly one of them.
    if (Edit()->isReadOnly()) {
        s.readOnly = true;
    } else {
        s.editable = true;
    }
    if (Edit()->echoMode() != QLineEdit::Normal) {
        s.passwordEdit = true;
    }
    s.selectableText = true;
    return s;
}

// Only the one selection, index 0, exists. Any other index, or no selection, yields 0 to 0; both
// outputs are written first, so they are always set.
void LineEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    if (selectionIndex == 0 && Edit()->hasSelectedText()) {
        *startOffset = Edit()->selectionStart();
        *endOffset = *startOffset + Edit()->selectionLength();
    }
}

int LineEditAccessible::selectionCount() const {
    return Edit()->hasSelectedText() ? 1 : 0;
}

// There is only one selection, so adding one replaces it.
void LineEditAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void LineEditAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0) {
        Edit()->deselect();
    }
}

void LineEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0) {
        // From 2 to 5 selects three characters starting at 2.
        Edit()->setSelection(startOffset, endOffset - startOffset);
    }
}

int LineEditAccessible::cursorPosition() const {
    return Edit()->cursorPosition();
}

void LineEditAccessible::setCursorPosition(int position) {
    Edit()->setCursorPosition(position);
}

QString LineEditAccessible::text(int startOffset, int endOffset) const {
    const QString shown = Shown();
    // The start is held to the text. A negative end means the end of the text; any other end is
    // held between the start and the length. For "12345": (3, -1) and (3, 99) both give "45", and
    // (4, 2) gives "".
    startOffset = std::clamp(startOffset, 0, static_cast<int>(shown.size()));
    endOffset = endOffset < 0 ? static_cast<int>(shown.size())
                              : std::clamp(endOffset, startOffset, static_cast<int>(shown.size()));
    return shown.mid(startOffset, endOffset - startOffset);
}

int LineEditAccessible::characterCount() const {
    return static_cast<int>(Shown().size());
}

QRect LineEditAccessible::characterRect(int offset) const {
    // Where the text starts when it is not scrolled: the fields are wide enough for what
    // they hold, so this is where the character stands.
    const QString shown = Shown();
    // An offset outside the text has an empty rectangle.
    if (offset < 0 || offset >= shown.size()) {
        return {};
    }
    const QFontMetrics metrics(Edit()->font());
    const QRect inner = Edit()->contentsRect().marginsRemoved(Edit()->textMargins());
    // The character's left edge is the width of the text before it; the line is centred vertically
    // in the text area.
    const int x = inner.left() + metrics.horizontalAdvance(shown.left(offset));
    const int width = metrics.horizontalAdvance(shown.at(offset));
    const QRect local(x, inner.top() + (inner.height() - metrics.height()) / 2, width,
                      metrics.height());
    // Assistive tools expect screen coordinates.
    return QRect(Edit()->mapToGlobal(local.topLeft()), local.size());
}

int LineEditAccessible::offsetAtPoint(const QPoint& point) const {
    // The screen point is mapped back into the widget before Qt is asked for the caret position
    // there.
    return Edit()->cursorPositionAt(Edit()->mapFromGlobal(point));
}

void LineEditAccessible::scrollToSubstring(int startIndex, int endIndex) {
    Edit()->setCursorPosition(endIndex);
    // Setting the caret first to the end and then to the start makes Qt scroll so the substring
    // comes into view as far as the width allows; the caret is left at the start.
    Edit()->setCursorPosition(startIndex);
}

QString LineEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    const int count = characterCount();
    // No attributes are given. Any offset from 0 to the length, the end included, belongs to one
    // run that spans the whole text; any other offset yields -1 to -1.
    if (offset < 0 || offset > count) {
        *startOffset = *endOffset = -1;
        return {};
    }
    *startOffset = 0;
    *endOffset = count;
    return {};
}

void LineEditAccessible::deleteText(int startOffset, int endOffset) {
    // Each edit builds the whole new text and hands it to Edited along with where the caret should
    // end. Inserting "ab" at 1 into "xyz" gives "xabyz" with the caret at 3.
    Edited(Edit()->text().remove(startOffset, endOffset - startOffset), startOffset);
}

void LineEditAccessible::insertText(int offset, const QString& text) {
    Edited(Edit()->text().insert(offset, text), offset + static_cast<int>(text.size()));
}

void LineEditAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    Edited(Edit()->text().replace(startOffset, endOffset - startOffset, text),
           startOffset + static_cast<int>(text.size()));
}

void LineEditAccessible::Edited(const QString& text, int cursor) {
    // A read-only field ignores edits from assistive tools without any error.
    if (Edit()->isReadOnly()) {
        return;
    }
    QString checked = text;
    int position = cursor;
    if (const QValidator* validator = Edit()->validator();
        validator != nullptr && validator->validate(checked, position) != QValidator::Acceptable) {
        return;
    }
    Edit()->setText(checked);
    // setText leaves the caret at the end, so it is set here to the caller's position, not to one
    // the validator may have changed.
    Edit()->setCursorPosition(cursor);
}

}  // namespace quarnel
