# SPDX-FileCopyrightText: 2026 The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
"""The window as a blind user hears it: Orca, Debian's screen reader, in a desktop session of
its own (orca_session.py), and the demo window driven with real key presses, keyboard only.

For each language asked for, Orca speaking that language and the window showing it:
- the window as it opens, then Tab once round the form: each step says the control's name,
  its role and state and the panel it stands in, on the first visit;
- Get Parameter on the way round, and its message box; Get GPS Log, its save dialog, the
  download's progress and its end; after them the rest of the round, with the values read,
  and the Mode list's choice changed with the arrow keys;
- the profile menu from the keyboard (Shift+F10), and Compare with Tracker's dialog;
- F6 round the fields Tab passes by, with their values.
Each step waits for what its own key press makes Orca say, keyed to the last thing the step
must say: never for a quiet spell. A failure names the language and the step, with what Orca
said instead. It ends with "N passed, N failed".

  orca_check.py DEMO SOURCE_DIR LANGUAGE...
"""
import json
import os
import re
import subprocess
import sys
import time

from demo_program import APP_NAME, WINDOW_TITLE, make_program_folder
import orca_session

# A bound against a hang, never a measure: what a step must say comes within a second.
STEP_SECONDS = 30
# QUARNEL_ORCA_SHOW=1 prints what Orca said at each step that passed, too.
SHOW = os.environ.get("QUARNEL_ORCA_SHOW") == "1"

# Orca's own words, in the language it speaks.
WORDS = {
    "English": {
        "dialog": "dialog",
        "check off": "check box not checked",
        "check on": "check box checked",
        "text": "text",
        "read only": "read only text",
        "button": "push button",
        "combo": "editable combo box",
        "percent": re.compile(r"(?m)^\d+ percent"),
    },
    "Russian": {
        "dialog": "диалог",
        "check off": "кнопка-флажок не отмечено",
        "check on": "кнопка-флажок отмечено",
        "text": "текст",
        "read only": "только для чтения текст",
        "button": "нажимаемая кнопка",
        "combo": "редактируемое поле со списком",
        "percent": re.compile(r"(?m)^\d+ процент"),
    },
}

# Orca reads a language's role names only where the system has its locale.
LOCALES = {"English": ("C.UTF-8", "en"), "Russian": ("ru_RU.UTF-8", "ru")}

# The window's texts: (English, Russian), as the language files give them.
PANELS = {
    "security": ("Security SMS On/Off", "SMS-оповещения вкл./выкл."),
    "buzzer": ("Buzzer On/Off", "Зуммер вкл./выкл."),
    "gsm": ("GSM / GPRS Config", "Настройки GSM / GPRS"),
    "server": ("Server Config", "Настройки сервера"),
    "phone": ("Phone Config", "Настройки телефонов"),
    "firmware": ("Firmware Update", "Обновление прошивки"),
    "sleep": ("Sleep Mode", "Спящий режим"),
    "system": ("System Config", "Системные настройки"),
}
LANGUAGE_INDEX = {"English": 0, "Russian": 1}


class Step:
    """One focus step: its case name and, per language, what it must say, in order."""

    def __init__(self, case, role, names, panel=None, value=None):
        self.case = case
        self.role, self.names, self.panel, self.value = role, names, panel, value

    def expected(self, language):
        i = LANGUAGE_INDEX[language]
        said = [self.names[i], WORDS[language][self.role]]
        if self.value is not None:
            said.append(self.value if isinstance(self.value, str) else self.value[i])
        if self.panel is not None:
            said.append(PANELS[self.panel][i])
        return said


def off(case, en, ru, panel):
    return Step(case, "check off", (en, ru), panel)


def on(case, en, ru, panel):
    return Step(case, "check on", (en, ru), panel)


def field(case, en, ru, panel=None, value=None):
    return Step(case, "text", (en, ru), panel, value)


def button(case, en, ru, panel=None):
    return Step(case, "button", (en, ru), panel)


BURGLAR = off("Burglar", "Burglar", "Взлом", "security")

# Tab from the Burglar box, on the form as it opens: every field empty, every box clear.
ROUND_TO_GET_PARAMETER = [
    off("Sos", "SOS", "SOS", "security"),
    off("SecurityGeoFence", "Geo Fence", "Геозона", "security"),
    off("PowerCut", "Power Cut", "Отключение питания", "security"),
    off("LowBattery", "Low Battery", "Низкий заряд", "security"),
    off("VibrationAlarm", "Vibration Alarm", "Тревога по вибрации", "security"),
    off("GpsFixAlarm", "GPS Fix Alarm", "Тревога GPS-позиции", "security"),
    off("OverSpeedAlarm", "Over Speed Alarm", "Превышение скорости", "security"),
    field("OverSpeed", "Over Speed Alarm, [km/h]", "Превышение скорости, [км/ч]", "security"),
    off("SmsSend", "SMS Send", "Отправка SMS", "buzzer"),
    off("GprsSend", "GPRS Send", "Отправка GPRS", "buzzer"),
    off("BuzzerGeoFence", "Geo Fence", "Геозона", "buzzer"),
    off("UsbSet", "USB Set", "Настройка по USB", "buzzer"),
    off("WebSet", "Web Set", "Настройка через веб", "buzzer"),
    off("SmsSet", "SMS Set", "Настройка по SMS", "buzzer"),
    field("Apn", "APN", "APN", "gsm"),
    field("GprsUser", "User", "Логин", "gsm"),
    field("GprsPass", "Pass", "Пароль", "gsm"),
    field("IpDomain", "IP / Domain Name", "IP / Доменное имя", "server"),
    field("TcpPort", "TCP Port", "TCP-порт", "server"),
    field("UdpPort", "UDP Port", "UDP-порт", "server"),
    field("ConfigPort", "Config Port", "Порт настройки", "server"),
    field("Passwd", "Passwd", "Пароль"),
    field("ScuPhone", "SCU Phone [ex:****,****,]", "Телефон SCU [ex:****,****,]", "phone"),
    field("SosPhone", "SOS Phone [ex:****,****,]", "Телефон SOS [ex:****,****,]", "phone"),
    field("SmsPhone", "SMS Phone [ex:****,****,]", "Телефон SMS [ex:****,****,]", "phone"),
    button("GetParameter", "Get Parameter", "Считать"),
]
GET_PARAMETER = ROUND_TO_GET_PARAMETER[-1]
SET_PARAMETER = button("SetParameter", "Set Parameter", "Записать")
GET_GPS_LOG = button("GetGpsLog", "Get GPS Log", "Скачать трек")

MODE = Step("Mode", "combo", ("Mode", "Сон"), "sleep", ("Deep Sleep", "Глубокий"))
MODE_CHANGES = [("ModeDown", "Down", ("Scheduled", "По расписанию")),
                ("ModeUp", "Up", ("Deep Sleep", "Глубокий"))]

# On from Get GPS Log, once Get Parameter has read the tracker (TRACKER_ITEMS).
ROUND_AFTER_THE_LOG = [
    button("EraseGpsLog", "Erase GPS Log", "Стереть трек"),
    button("Update", "Update", "Обновить", "firmware"),
    field("SleepHour", "Time to Sleep, Hour", "Время засыпания, Час", "sleep", "23"),
    field("SleepMin", "Time to Sleep, Min.", "Время засыпания, Мин", "sleep", "30"),
    field("SleepSec", "Time to Sleep, Sec.", "Время засыпания, Сек", "sleep", "0"),
    MODE,
    on("ButtonPressed", "Button Pressed", "Нажатие кнопки", "buzzer"),
    off("TcpCheck", "TCP Port", "TCP-порт", "server"),
    on("UdpCheck", "UDP Port", "UDP-порт", "server"),
    field("WakeupHour", "Time to Wakeup, Hour", "Время пробуждения, Час", "sleep", "6"),
    field("WakeupMin", "Time to Wakeup, Min.", "Время пробуждения, Мин", "sleep", "15"),
    field("WakeupSec", "Time to Wakeup, Sec.", "Время пробуждения, Сек", "sleep", "0"),
    button("SetDefault", "Set Default", "Сброс настроек"),
    on("BurglarRead", "Burglar", "Взлом", "security"),
]

# F6 from the Burglar box: the fields Tab passes by, with the values read, and round again.
F6_ROUND = [
    field("SmsInterval", "SMS Interval (s)", "Интервал SMS (с)", "system", "600"),
    field("GprsInterval", "GPRS Interval (s)", "Интервал GPRS (с)", "system", "30"),
    field("LogInterval", "LOG Interval (s)", "Период записи (с)", "system", "20"),
    field("GeoFence", "Geo Fence (m)", "Геозона (м)", "system", "800"),
    field("DisableAlarm", "Disable Alarm (s)", "Пауза тревоги (с)", "system", "300"),
    field("RingCounter", "Ring Counter", "Число звонков", "system", "3"),
    field("SensorActive", "Sensor Active", "Датчик активен", "system", "5"),
    Step("Version", "read only", ("Version", "Версия"), "system", "TRV-G12 V1.40207"),
    field("SmsIntervalAgain", "SMS Interval (s)", "Интервал SMS (с)", "system", "600"),
]

MENU = [("OpenProfile", "shift+F10", ("Open Profile…", "Открыть профиль…")),
        ("SaveProfile", "Down", ("Save Profile…", "Сохранить профиль…")),
        ("CompareWithTracker", "Down", ("Compare with Tracker…", "Сравнить с трекером…"))]
COMPARE_TITLE = ("Compare with Tracker", "Сравнение с трекером")
NOTHING_DIFFERS = ("The tracker holds every value shown in the window",
                   "Трекер хранит все значения, показанные в окне")
CLOSE = ("Close", "Закрыть")

# The tracker's configuration (that of the demonstration tracker) and a log whose records
# come slowly enough for a listener to hear the download under way: 40 records, each reply
# 75 ms late, three seconds in all.
TRACKER_ITEMS = {
    "imei": "356938035643809", "sms_interval": "600", "gprs_interval": "30",
    "log_interval": "20", "geo_fence": "800", "disable_alarm": "300", "ring_counter": "3",
    "over_speed": "110", "firmware_version": "TRV-G12 V1.40207",
    "security_sms_switches": 139, "buzzer_switches": 135,
    "sleep_schedule": [23, 30, 0, 2, 6, 15, 0], "sensor_settings": [5, 0, 0],
    "apn": "internet.emome.net", "gprs_user": "fleet", "gprs_password": "trk2014",
    "server": "track.example.net", "tcp_port": "6100", "udp_port": "6101",
    "config_port": "6102", "address_mode": "1", "access_user": "fleet",
    "access_password": "4821",
}
LOG_RECORDS = 40


def write_tracker_state(path):
    log = [{"tag": 1, "time": "2014-02-07 08:%02d:00" % (i % 60), "latitude": 22.63 + i / 1000,
            "longitude": 120.3, "altitude": 12.5, "course": 90, "speed": 30.0}
           for i in range(LOG_RECORDS)]
    state = {"items": TRACKER_ITEMS, "log": log,
             "faults": {"rules": [{"kind": "late_reply", "group": 3, "op": 1, "from": 1,
                                   "delay_ms": 75}]}}
    with open(path, "w", encoding="utf-8") as f:
        json.dump(state, f)


class StepFailed(Exception):
    pass


class Listener:
    """Presses keys in the session and waits for what each press makes Orca say."""

    def __init__(self, session, language, results):
        self.session, self.language, self.results = session, language, results
        self.speech = session.speech

    def heard(self, mark):
        return self.speech.since(mark)

    def expect(self, case, mark, fragments):
        """Waits until the utterances since `mark` hold `fragments` in order (each found
        after the one before, within an utterance or a later one)."""

        def holds(utterances):
            return _in_order(utterances[mark:], fragments)

        if self.speech.wait(holds, STEP_SECONDS):
            self.results.passed += 1
            if SHOW:
                print("%s: %s: %s" % (self.language, case, self.heard(mark)), flush=True)
            return
        self.results.fail("%s: %s: expected %s in order, Orca said %s"
                          % (self.language, case, fragments, self.heard(mark)))
        raise StepFailed()

    def step(self, case, keys, fragments):
        mark = self.speech.mark()
        self.session.keys(*keys)
        self.expect(case, mark, fragments)
        return mark

    def walk(self, key, steps):
        for s in steps:
            self.step(s.case, [key], s.expected(self.language))

    def close_dialog(self, case, *keys):
        """Presses the keys that close a dialog, waits for the dialog to go, then gives the
        window the keyboard back, as a desktop's window manager does. Returns the mark taken
        before the keys: what the window says as it comes back is looked for from there."""
        mark = self.speech.mark()
        self.session.keys(*keys)
        if not self.session.wait_until_only_window(WINDOW_TITLE, STEP_SECONDS):
            self.results.fail("%s: %s: the dialog did not close" % (self.language, case))
            raise StepFailed()
        self.session.focus_window(WINDOW_TITLE)
        return mark


def _in_order(utterances, fragments):
    text = "\n".join(utterances)
    at = 0
    for fragment in fragments:
        if hasattr(fragment, "search"):
            found = fragment.search(text, at)
            if found is None:
                return False
            at = found.end()
            continue
        found = text.find(fragment, at)
        if found < 0:
            return False
        at = found + len(fragment)
    return True


class Results:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def fail(self, message):
        self.failed += 1
        print("FAIL: " + message, flush=True)


def run_language(session, demo, source_dir, language, results):
    i = LANGUAGE_INDEX[language]
    words = WORDS[language]
    locale_name, language_code = LOCALES[language]
    session.start_orca(dict(session.locale(locale_name), LANG=locale_name,
                            LANGUAGE=language_code))
    folder = os.path.join(session.folder, language)
    state = os.path.join(folder, "tracker.json")
    program = make_program_folder(demo, source_dir, language, folder)
    write_tracker_state(state)
    listen = Listener(session, language, results)
    started = time.monotonic()
    # Before the program starts: its window may take the keyboard as it shows.
    mark = session.speech.mark()
    process = session.start_program([program, "--state", state], name="demo-" + language)
    try:
        session.focus_window(WINDOW_TITLE)
        listen.expect("WindowOpens", mark,
                      [WINDOW_TITLE, words["dialog"]] + BURGLAR.expected(language))

        # Tab round the form, with Get Parameter and Get GPS Log on the way.
        listen.walk("Tab", ROUND_TO_GET_PARAMETER)
        listen.step("GetParameterMessage", ["space"],
                    [APP_NAME, "GET FINISH", "OK", words["button"]])
        mark = listen.close_dialog("GetParameterMessageClosed", "space")
        listen.expect("FocusBackOnGetParameter", mark, GET_PARAMETER.expected(language))
        listen.walk("Tab", [SET_PARAMETER, GET_GPS_LOG])
        check_download(listen, folder)
        mode = ROUND_AFTER_THE_LOG.index(MODE) + 1
        listen.walk("Tab", ROUND_AFTER_THE_LOG[:mode])
        # The Mode list's choice, changed with the arrow keys and put back.
        for case, key, names in MODE_CHANGES:
            listen.step(case, [key], [names[i]])
        listen.walk("Tab", ROUND_AFTER_THE_LOG[mode:])

        # The profile menu from the keyboard, and the comparison's dialog.
        for case, key, names in MENU:
            listen.step(case, [key], [names[i]])
        listen.step("CompareDialog", ["Return"],
                    [COMPARE_TITLE[i], words["dialog"], NOTHING_DIFFERS[i], CLOSE[i],
                     words["button"]])
        mark = listen.close_dialog("CompareDialogClosed", "space")
        listen.expect("FocusBackOnBurglar", mark, ROUND_AFTER_THE_LOG[-1].expected(language))

        listen.walk("F6", F6_ROUND)
    except StepFailed:
        pass
    finally:
        session.end_program(process)
    print("%s: %.1f s" % (language, time.monotonic() - started), flush=True)


def check_download(listen, folder):
    """Get GPS Log: its save dialog, the progress said while the log comes, and its end
    (the focus back on the button)."""
    language = listen.language
    words = WORDS[language]
    target = os.path.join(folder, "track.csv")
    listen.step("GetGpsLogSaveDialog", ["space"], ["File name:", words["text"]])
    listen.session.type(target)
    mark = listen.close_dialog("GetGpsLogSaveDialogClosed", "Return")
    started = time.monotonic()
    listen.expect("GetGpsLogProgressAndEnd", mark,
                  [words["percent"]] + GET_GPS_LOG.expected(language))
    seconds = time.monotonic() - started
    said = [u for u in listen.heard(mark) if words["percent"].search(u)]
    # Orca says a progress bar's percentage every 10 s (its own setting) and at 100 %.
    if len(said) <= 2 + seconds / 10:
        listen.results.passed += 1
    else:
        listen.results.fail("%s: GetGpsLogPace: %d percentages in %.1f s: %s"
                            % (language, len(said), seconds, said))
    with open(target, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    if len(lines) >= LOG_RECORDS:
        listen.results.passed += 1
    else:
        listen.results.fail("%s: GetGpsLogFile: %d lines written" % (language, len(lines)))


def main(argv):
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    orca_session.isolate()
    demo, source_dir, languages = argv[1], argv[2], argv[3:]
    results = Results()
    session = orca_session.Session("/tmp/orca-check")
    try:
        session.start()
        for language in languages:
            run_language(session, demo, source_dir, language, results)
    except orca_session.Failure as e:
        results.fail(str(e))
    finally:
        session.close()
        if results.failed:
            # The session's files go with its namespace: keep its logs (Orca's debug output
            # among them) beside the test for a look.
            kept = session.keep_logs(
                os.path.join(os.getcwd(), "orca-check-logs", "-".join(languages)))
            print("the session's logs are in " + kept, flush=True)
    print("%d passed, %d failed" % (results.passed, results.failed), flush=True)
    return 0 if results.failed == 0 and results.passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
