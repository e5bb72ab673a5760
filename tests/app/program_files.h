// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace quarnel::test {

// Writes `lines` as the program's text files are written: UTF-16LE with a byte-order mark,
// CR LF after every line.
inline bool WriteProgramTextFile(const QString& path, const QStringList& lines) {
    QString text(QChar(0xFEFF));
    for (const QString& line : lines) {
        text += line + QStringLiteral("\r\n");
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2) ==
               text.size() * 2;
}

// Puts a Player.ini naming `language` (a file name in data/Lang, "Russian.ini") and that
// language file into `programDir`, as an installed program has them.
inline bool InstallLanguage(const QString& programDir, const QString& language) {
    const QString data = QStringLiteral(QUARNEL_DATA_DIR);
    return WriteProgramTextFile(programDir + "/Player.ini",
                                {QStringLiteral("[SETUP]"), "Language=" + language,
                                 QStringLiteral("HideFirmwareUpdate=0")}) &&
           QDir().mkpath(programDir + "/Lang") &&
           (QFile::exists(programDir + "/Lang/" + language) ||
            QFile::copy(data + "/Lang/" + language, programDir + "/Lang/" + language));
}

}  // namespace quarnel::test
