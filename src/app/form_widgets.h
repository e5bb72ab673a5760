// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>
#include <functional>

// The classic control looks that Qt's widgets do not draw by themselves.

namespace quarnel {

// A check box that a click anywhere on its rectangle toggles, text or no text.
class FormCheckBox final : public QCheckBox {
    Q_OBJECT
public:
    FormCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// A single-line edit with a plain one-pixel border; read-only ones show the face colour.
//
// Screen readers hear of its focus before anything else it does on taking the focus. Qt's
// line edit selects its text as Tab brings the focus in, and tells of that selection and of
// its caret before the window tells of the focus; a screen reader that follows the caret
// (Orca) then moves to the field without a word, and takes the focus event that comes next
// for no change: the field would be silent on its first visit. So the selection is made
// just after the window has told of the focus, and at the latest when the user next types,
// clicks or the like in the field: a key typed at once still replaces the text.
class FormLineEdit final : public QLineEdit {
    Q_OBJECT
public:
    explicit FormLineEdit(QWidget* parent, bool readOnly);

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void SelectAllIfPending();

    bool m_selectAllPending = false;
};

// A phone-list edit: several word-wrapped lines, no scroll bars, a plain one-pixel border;
// Tab moves on to the next control instead of being typed.
class PhoneEdit final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit PhoneEdit(QWidget* parent);
};

// A panel: a group box drawn flat (a plain one-pixel frame) or with the usual 3-D edge.
// It is only a picture: it takes no focus and lets mouse clicks through.
class PanelBox final : public QGroupBox {
    Q_OBJECT
public:
    PanelBox(QWidget* parent, bool flat);
    bool isFlatPanel() const { return m_flat; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_flat;
};

// A bordered progress bar, continuous (smooth) or in blocks (segmented), without text.
//
// It draws its position (SetPosition, Position) at once, and tells screen readers of it
// at most once per kToldIntervalMs, and at once when it empties or fills: a task moves it
// by every percent, up to a hundred times a second, which would flood them. Qt's progress
// bar tells every change of its value, so its value is the position told (ToldValue());
// the one drawn is Position().
class FormProgressBar final : public QProgressBar {
    Q_OBJECT
public:
    static constexpr int kToldIntervalMs = 500;

    FormProgressBar(QWidget* parent, bool smooth);
    bool isSmooth() const { return m_smooth; }

    // The position drawn, held to the range (as the platform's bar does).
    void SetPosition(int position);
    int Position() const { return m_position; }
    int ToldValue() const { return value(); }
    // Milliseconds on a steady clock; tests hand in one of their own.
    void SetClock(std::function<qint64()> now) { m_now = std::move(now); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Tell(int position);

    bool m_smooth;
    int m_position = 0;
    qint64 m_toldAt = 0;
    bool m_everTold = false;
    QTimer m_pending;  // tells the latest position once the interval has passed
    std::function<qint64()> m_now;
};

}  // namespace quarnel
