// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/qt_ui_services.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

namespace quarnel {

namespace {

// Carries out the window's message boxes and file dialogs with Qt widgets parented on m_parent.
// ShowMessage and ShowErrorBox differ only in their icon, and each box is titled with the
// executable's base name. Both file dialogs go through RunFileDialog. It turns the portable filter
// list into Qt name filters with NameFilters and, when saving, keeps the default suffix in step
// with the chosen filter through FilterExtension. Saving returns the path together with the chosen
// filter's index; opening returns the path alone.
QString ToQString(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const std::u16string& text) {
    QMessageBox box(icon, ApplicationName(), ToQString(text), QMessageBox::Ok, parent);
    box.exec();
}

std::optional<SaveChoice> RunFileDialog(QWidget* parent, QFileDialog::AcceptMode mode,
                                        const FileDialogOptions& options) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    const QStringList filters = NameFilters(options);
    if (mode == QFileDialog::AcceptSave) {
        // The option is the negation of confirmOverwrite, so the dialog asks before replacing a
        // file only when the caller asked for it.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.confirmOverwrite);
        // A name typed without an extension gets the chosen type's, as on Windows.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, &options, &filters](const QString& filter) {
                             dialog.setDefaultSuffix(FilterExtension(
                                 options, static_cast<int>(filters.indexOf(filter))));
                         });
    }
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(ToQString(options.defaultExtension));
    // A cancelled dialog, or one that was accepted with no file, gives no choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    // The path is built from the name in the local 8-bit encoding that QFile uses for file names.
    const QByteArray local = QFile::encodeName(dialog.selectedFiles().constFirst());
    // If the shown filter is not found among ours (indexOf gives -1), the first filter's index, 0,
    // is reported.
    const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
    return SaveChoice{std::filesystem::path(local.toStdString()),
                      chosen < 0 ? size_t{0} : static_cast<size_t>(chosen)};
}

}  // namespace

QString ApplicationName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QStringList NameFilters(const FileDialogOptions& options) {
    QStringList filters;
    for (const FileFilter& f : options.filters) {
        QString pattern = ToQString(f.pattern);
        QString display = ToQString(f.display);
        // Qt's "*.*" matches only names that contain a dot, so it becomes "*". Traced: "All Files
        // (*.*)" becomes "All Files (*)".
        if (pattern == QStringLiteral("*.*")) {
            pattern = QStringLiteral("*");
            display.replace(QStringLiteral("(*.*)"), QStringLiteral("(*)"));
        }
        // A display text without a parenthesis gets the pattern added to it: "Profiles" with
        // "*.ini" becomes "Profiles (*.ini)".
        if (!display.contains(u'(')) {
            display += QStringLiteral(" (") + pattern + u')';
        }
        filters << display;
    }
    return filters;
}

// A plain "*.ext" pattern gives "ext" ("*.ini" gives "ini"). A wildcard such as "*.*", or an index
// out of range such as -1, falls back to the default extension.
QString FilterExtension(const FileDialogOptions& options, int filter) {
    if (filter >= 0 && static_cast<size_t>(filter) < options.filters.size()) {
        const QString pattern = ToQString(options.filters[static_cast<size_t>(filter)].pattern);
        static const QRegularExpression plain(QStringLiteral("^\\*\\.([A-Za-z0-9]+)$"));
        const QRegularExpressionMatch match = plain.match(pattern);
        if (match.hasMatch()) {
            return match.captured(1);
        }
    }
    return ToQString(options.defaultExtension);
}

void QtUiServices::ShowMessage(const std::u16string& text) {
    ShowBox(m_parent, QMessageBox::Warning, text);
}

void QtUiServices::ShowErrorBox(const std::u16string& text) {
    ShowBox(m_parent, QMessageBox::Critical, text);
}

std::optional<SaveChoice> QtUiServices::SaveFileDialog(const FileDialogOptions& options) {
    return RunFileDialog(m_parent, QFileDialog::AcceptSave, options);
}

std::optional<std::filesystem::path> QtUiServices::OpenFileDialog(
    const FileDialogOptions& options) {
    const std::optional<SaveChoice> chosen =
        RunFileDialog(m_parent, QFileDialog::AcceptOpen, options);
    if (!chosen) {
        return std::nullopt;
    }
    // The filter index is not needed when opening, so it is dropped.
    return chosen->path;
}

}  // namespace quarnel
