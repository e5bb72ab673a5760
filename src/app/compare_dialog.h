// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>
#include <QString>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace quarnel {

// One value that differs, as the compare dialog lists it.
struct CompareRow {
    QString setting;  // the field, as the window names it ("System Config: Ring Counter")
    QString key;      // the profile's name for it, "[system] ring_counter"
    QString tracker;  // the tracker's value, as a profile would hold it
    QString window;   // the window's value, as a profile would hold it
};

// The dialog's texts in the language shown.
struct CompareTexts {
    QString title;
    QString wouldChange;                    // above the list
    QString nothingDiffers;                 // instead of the list when it is empty
    QString setting, key, tracker, window;  // the columns
    QString close;
};

// "Compare with Tracker": what Set Parameter would change on the tracker, one row per
// value, or a sentence that it would change nothing. Only reads: nothing in it writes.
//
// Keyboard: the list takes the focus first (arrows and Page keys move through it, Tab goes
// on to Close); Enter, Escape and Close end the dialog. Its title, its text, the list and
// the button carry the texts given as their accessible names.
class CompareDialog final : public QDialog {
    Q_OBJECT
public:
    CompareDialog(QWidget* parent, const CompareTexts& texts, const std::vector<CompareRow>& rows);

    QLabel* Heading() const { return m_heading; }
    QTreeWidget* List() const { return m_list; }  // nullptr when nothing differs
    QPushButton* CloseButton() const { return m_close; }

private:
    QLabel* m_heading = nullptr;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_close = nullptr;
};

}  // namespace quarnel
