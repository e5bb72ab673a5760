// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAccessibleWidget>

class QLineEdit;

namespace quarnel {

// What a screen reader reads of a form field (FormLineEdit): Qt's own reading of a line edit,
// with one thing told right. Qt tells each character of a line edit as a text run of its
// own, of no length (start = end = the offset asked for); a screen reader that joins runs of
// the same language to speak them (Orca) then leaves the last character out: a field that
// shows "23" is read as "2", one that shows "6" as nothing. Here the whole text is one run,
// as it is: the fields carry no formatting.
//
// Name, description and relations are any widget's (QAccessibleWidget); the value is the
// text as shown (a password field's masked). A screen reader may edit the text as the
// keyboard could, except in a read-only field.
class LineEditAccessible final : public QAccessibleWidget,
                                 public QAccessibleTextInterface,
                                 public QAccessibleEditableTextInterface {
public:
    explicit LineEditAccessible(QLineEdit* edit);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QAccessible::State state() const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    QLineEdit* Edit() const;
    // The text as the field shows it.
    QString Shown() const;
    // Puts `text` into the field as typing it would: refused when read-only or invalid.
    void Edited(const QString& text, int cursor);
};

}  // namespace quarnel
