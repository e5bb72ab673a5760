# SPDX-FileCopyrightText: 2026 The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
"""quarnel-demo in a program folder of its own, as an installed program lies: the program,
Player.ini naming the language, and that language's file in Lang/."""
import os
import shutil

WINDOW_TITLE = "Trelvin (14020701)"
# A message box's title: the program's name.
APP_NAME = "quarnel-demo"


def write_settings(path, language):
    """Player.ini as the program reads it: UTF-16LE with a byte-order mark, CR LF."""
    text = "[SETUP]\r\nLanguage=%s.ini\r\nHideFirmwareUpdate=0\r\n" % language
    with open(path, "wb") as f:
        f.write(b"\xff\xfe" + text.encode("utf-16-le"))


def make_program_folder(demo, source_dir, language, folder):
    """Lays the demo out in `folder` for `language`; returns the program's path."""
    os.makedirs(os.path.join(folder, "Lang"), exist_ok=True)
    shutil.copy(demo, folder)
    shutil.copy(os.path.join(source_dir, "data/Lang", language + ".ini"),
                os.path.join(folder, "Lang"))
    write_settings(os.path.join(folder, "Player.ini"), language)
    return os.path.join(folder, os.path.basename(demo))
