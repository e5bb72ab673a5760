// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/compare_dialog.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quarnel {

namespace {

// Long values (phone lists) would make the dialog wider than the screen; beyond this share
// of it the list scrolls sideways instead.
constexpr double kMostOfTheScreen = 0.9;

}  // namespace

// The dialog is built in one pass: the heading, then the list only when there are rows, then the
// Close button, and last the focus and the size. Rows appear in the order given, with none sorted
// or merged.
CompareDialog::CompareDialog(QWidget* parent, const CompareTexts& texts,
                             const std::vector<CompareRow>& rows)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle(texts.title);
    setAccessibleName(texts.title);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    // With no rows the heading is the whole message, so it shows nothingDiffers, no list is made
    // and List() stays nullptr.
    m_heading = new QLabel(rows.empty() ? texts.nothingDiffers : texts.wouldChange, this);
    m_heading->setWordWrap(true);
    // The accessible name is copied from the text once, so a later setText on the label would
    // leave the old name.
    m_heading->setAccessibleName(m_heading->text());
    layout->addWidget(m_heading);

    if (!rows.empty()) {
        m_list = new QTreeWidget(this);
        m_list->setAccessibleName(texts.wouldChange);
        m_list->setRootIsDecorated(false);
        m_list->setUniformRowHeights(true);
        m_list->setAlternatingRowColors(true);
        m_list->setSelectionMode(QAbstractItemView::SingleSelection);
        m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
        // The four headers are in the same order as the four texts each item is given below.
        m_list->setHeaderLabels({texts.setting, texts.key, texts.tracker, texts.window});
        // With no stretched section and every column sized to its contents, the list's width
        // follows the longest values, bounded only by the maximum size set further down.
        m_list->header()->setStretchLastSection(false);
        m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        for (const CompareRow& row : rows) {
            auto* item =
                new QTreeWidgetItem(m_list, {row.setting, row.key, row.tracker, row.window});
            // A screen reader reads a row as one sentence.
            item->setData(0, Qt::AccessibleTextRole, row.setting + QStringLiteral(", ") + row.key);
        }
        // rows is non-empty here, so row 0 exists; making it current gives the arrow keys a start
        // and gives a screen reader a row to read when the list takes the focus.
        m_list->setCurrentItem(m_list->topLevelItem(0));
        // A mnemonic in the heading's text, if it has one, moves the focus to the list.
        m_heading->setBuddy(m_list);
        layout->addWidget(m_list, 1);
    }

    auto* buttons = new QDialogButtonBox(this);
    // In the reject role, Close, Escape and the title bar's close button all end in reject();
    // being the default button, it also takes Enter.
    m_close = buttons->addButton(texts.close, QDialogButtonBox::RejectRole);
    m_close->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    if (m_list != nullptr) {
        m_list->setFocus(Qt::OtherFocusReason);
        // As large as the rows and columns, as far as the screen allows; beyond it the list
        // scrolls.
        m_list->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
        // The size limit is measured on the parent's screen when there is one, else on the primary
        // screen, and with no screen at all on a fixed 1024 by 768 area.
        const QScreen* screen = parent != nullptr && parent->screen() != nullptr
                                    ? parent->screen()
                                    : QGuiApplication::primaryScreen();
        const QSize area =
            screen != nullptr ? screen->availableGeometry().size() : QSize(1024, 768);
        // On a 1920 by 1080 area the list grows to at most 1728 by 486 pixels (1080 × 0.9 / 2),
        // which leaves room for the heading and the button.
        m_list->setMaximumSize(static_cast<int>(area.width() * kMostOfTheScreen),
                               static_cast<int>(area.height() * kMostOfTheScreen / 2));
    } else {
        m_close->setFocus(Qt::OtherFocusReason);
    }
    // This runs after the limits are set, so the dialog takes the list's content size as capped
    // above.
    adjustSize();
}

}  // namespace quarnel
