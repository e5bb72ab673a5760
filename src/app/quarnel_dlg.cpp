// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/quarnel_dlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimerEvent>
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "app/accessible_names.h"
#include "app/command_focus.h"
#include "app/focus_ring.h"
#include "app/form_widgets.h"
#include "app/input_limit.h"
#include "app/key_rules.h"
#include "app/layout_rules.h"
#include "app/profile_menu.h"
#include "firmware/firmware_update.h"
#include "form/control_ids.h"
#include "form/control_names.h"
#include "i18n/paths.h"
#include "params/param_commands.h"

namespace quarnel {

namespace {

QString ToQString(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

// Frame for the form: a dialog with a title bar, a system menu and a close button.
// CustomizeWindowHint turns off every title-bar hint not listed here, so the form has no minimise
// or maximise button.
constexpr Qt::WindowFlags kFormFrame = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Gives the widget's geometry, relative to its parent, as the layout rules' rectangle type.
// SetRect below writes one back the same way.
PxRect RectOf(const QWidget* w) {
    const QRect g = w->geometry();
    return {g.x(), g.y(), g.width(), g.height()};
}

void SetRect(QWidget* w, const PxRect& r) {
    w->setGeometry(r.left, r.top, r.width, r.height);
}

// Names the section and position of the missing entry; for position 7 the text ends "... entry
// 7.". RunHandler shows it in the error box.
std::u16string MissingEntryText(const LangEntryMissing& e) {
    return u"Encountered an improper argument: the language file has no " +
           std::u16string(SectionName(e.section())) + u" entry " +
           QString::number(static_cast<qulonglong>(e.position())).toStdU16String() + u".";
}

// Collects the four PNG sizes from the Qt resources under one icon, and Qt picks the size each use
// needs.
QIcon LoadWindowIcon() {
    QIcon icon;
    for (const int size : {32, 16, 48, 64}) {
        icon.addFile(QStringLiteral(":/icons/quarnel-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace

// Ties each control ID to the member its click runs, and ConnectCommands walks this table once.
// The three address-mode check boxes share one handler, which gets the clicked ID to tell them
// apart.
const std::array<CQuarnelDlg::Command, 9> CQuarnelDlg::kCommands{{
    {ctl::GetParameterButton, &CQuarnelDlg::OnGetParameter},
    {ctl::SetParameterButton, &CQuarnelDlg::OnSetParameter},
    {ctl::GetGpsLogButton, &CQuarnelDlg::OnGetGpsLog},
    {ctl::UpdateButton, &CQuarnelDlg::OnUpdate},
    {ctl::EraseGpsLogButton, &CQuarnelDlg::OnEraseGpsLog},
    {ctl::TcpCheck, &CQuarnelDlg::OnAddressMode},
    {ctl::UdpCheck, &CQuarnelDlg::OnAddressMode},
    {ctl::ReplyCheck, &CQuarnelDlg::OnAddressMode},
    {ctl::SetDefaultButton, &CQuarnelDlg::OnSetDefault},
}};

// Serves both the widgets and DialogUnits, so the dialog-unit conversion and the drawn text rest
// on the same font metrics.
QFont CQuarnelDlg::FormFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(kFormPointSize);
    return font;
}

// Members are initialised in declaration order, and the header declares m_lang and m_bridge before
// m_logTasks, which takes the bridge's form and UI and the language table.
CQuarnelDlg::CQuarnelDlg(const DeviceLink& link, UiServices& ui, DlgOptions options)
    : QDialog(nullptr, kFormFrame),
      m_link(link),
      m_ui(ui),
      m_options(std::move(options)),
      m_units(DialogUnits::Of(FormFont())),
      m_bridge(*this, *this, ui),
      m_logTasks(m_link, *this, m_bridge.Form(), m_bridge.Ui(), m_lang) {
    // The font is set before BuildControls so the child controls inherit it. The fixed size is
    // converted from dialog units measured in that same font.
    setFont(FormFont());
    m_controls = BuildControls(*this, m_units);
    setFixedSize(m_units.ToPixelsX(kFormWidthDlu), m_units.ToPixelsY(kFormHeightDlu));
    // kTemplateCaption is passed with its length, so it needs no terminator.
    setWindowTitle(QString::fromUtf16(kTemplateCaption.data(),
                                      static_cast<qsizetype>(kTemplateCaption.size())));
    // The template puts the form at the screen's corner; start-up centres it.
    move(0, 0);
    // Only loaded here; OnInitDialog applies it to the window.
    m_icon = LoadWindowIcon();
    // Installs the filter only on the children that exist now, so it must follow BuildControls.
    // Children created later in this constructor are not watched.
    WatchKeys();
    ConnectCommands();
    m_focusRing = new FocusRing(*this);
    // After the key filter is in place: the profile menu's own popups and dialogs keep
    // their Enter and Escape.
    m_profileMenu = std::make_unique<ProfileMenu>(
        ProfileMenuSetup{*this, *this, m_ui, m_link, m_lang,
                         [this](const std::function<void()>& handler) { RunHandler(handler); },
                         [this] { return IsHandlerRunning(); }, m_options.now});
}

// Stops the workers and timers even when the form never went through done(). ShutdownTasks runs at
// most once, so it does nothing here after an earlier done().
CQuarnelDlg::~CQuarnelDlg() {
    ShutdownTasks();
}

// Start-up ----------------------------------------------------------------------------

void CQuarnelDlg::setVisible(bool visible) {
    // m_initialised keeps start-up from running again when the form is hidden and shown. Both
    // handlers run before QDialog::setVisible, so the form first appears already filled, laid out
    // and centred.
    if (visible && !m_initialised) {
        m_initialised = true;
        // A missing language entry ends the start-up where it stands: the form still opens,
        // left where the template put it.
        RunHandler([this] { OnInitDialog(); });
        // Also after a start-up that a missing language entry ended: whatever captions the
        // controls show then are their names.
        RunHandler([this] { NameControls(m_controls); });
    }
    QDialog::setVisible(visible);
}

// Order matters. The controls are bound before anything uses m_bound, and the settings load before
// the language because the language path takes the language name from them. The result is always
// true.
bool CQuarnelDlg::OnInitDialog() {
    DoDataExchange();

    // An empty programDir option means the executable's folder. encodeName turns Qt's path into
    // the local 8-bit file-name encoding for std::filesystem.
    m_programDir =
        m_options.programDir.empty()
            ? std::filesystem::path(
                  QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString())
            : m_options.programDir;
    LoadSettings(SettingsFilePath(m_programDir), m_settings, m_ui);
    LoadLanguage(LanguageFilePath(m_programDir, m_settings.languageName), m_lang, m_ui);

    // One icon with every size serves as the big and the small window icon.
    setWindowIcon(m_icon);

    // Both progress bars run from 0 to 100 and start empty.
    for (FormProgressBar* bar : {m_bound.updateProgress, m_bound.logProgress}) {
        bar->setRange(0, 100);
        bar->SetPosition(0);
    }
    SetInputLimits();
    // Index -1 and cleared edit text leave the Mode combo showing no entry, so GetSelection reads
    // -1 unless some item's text is empty.
    m_bound.modeCombo->setCurrentIndex(-1);
    m_bound.modeCombo->clearEditText();

    // Puts a fixed word in front of the template caption set in the constructor. Start-up runs
    // once, so the prefix is added once.
    setWindowTitle(QStringLiteral("Trelvin ") + windowTitle());

    ApplyLanguageTexts(m_lang, *this);

    // The two layout rules exclude each other: hiding the firmware panel repositions the sleep
    // controls, and otherwise only the two time labels are rewrapped.
    if (m_settings.firmwarePanelHidden) {
        ApplyFirmwareHiddenLayout();
    } else {
        ApplyLabelWrapAdjustment();
    }

    // Focus goes to the first visible tab stop in creation order: the Burglar check box.
    for (QWidget* w : m_controls.InCreationOrder()) {
        // A control qualifies only if Tab could reach it and it is neither hidden nor disabled
        // through its parents.
        if ((w->focusPolicy() & Qt::TabFocus) && !w->isHidden() && w->isEnabledTo(this)) {
            w->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
    // Comes last, once the size and layout are final.
    CentreOnScreen();
    return true;
}

// Looks the control up and casts it to the handle's type. A missing control or one of another kind
// throws logic_error, which ends start-up in RunHandler before the remaining bindings.
template <typename T>
void CQuarnelDlg::DdxControl(int id, T*& handle) {
    handle = qobject_cast<T*>(Control(id));
    if (handle == nullptr) {
        throw std::logic_error("a bound control is missing or of another kind");
    }
}

// The ID ranges map onto the BoundControls arrays by offset: ID 1025 lands in edits[4], 1062 in
// buzzerChecks[3] and 1041 in sleepEdits[1]. The button-pressed check fills buzzerChecks[6], which
// the 1059–1064 range leaves free. IDs outside every case are passed over.
void CQuarnelDlg::DoDataExchange() {
    // Binds only, in the binding order; values move through the commands alone.
    for (const int id : BindingOrder()) {
        if (id == ctl::UpdateProgress) {
            DdxControl(id, m_bound.updateProgress);
        } else if (id == ctl::LogProgress) {
            DdxControl(id, m_bound.logProgress);
        } else if (id >= 1021 && id <= 1036) {
            DdxControl(id, m_bound.edits[static_cast<size_t>(id - 1021)]);
        } else if (id >= 1051 && id <= 1058) {
            DdxControl(id, m_bound.securityChecks[static_cast<size_t>(id - 1051)]);
        } else if (id >= 1059 && id <= 1064) {
            DdxControl(id, m_bound.buzzerChecks[static_cast<size_t>(id - 1059)]);
        } else if (id == ctl::ButtonPressedCheck) {
            DdxControl(id, m_bound.buzzerChecks[6]);
        } else if (id >= 1040 && id <= 1042) {
            DdxControl(id, m_bound.sleepEdits[static_cast<size_t>(id - 1040)]);
        } else if (id >= 1047 && id <= 1049) {
            DdxControl(id, m_bound.wakeEdits[static_cast<size_t>(id - 1047)]);
        } else if (id == ctl::ModeCombo) {
            DdxControl(id, m_bound.modeCombo);
        } else if (id >= 1067 && id <= 1069) {
            DdxControl(id, m_bound.addressModeChecks[static_cast<size_t>(id - 1067)]);
        }
    }
}

// Applies only to edit rows with a positive limit, and only to edits that already carry an
// InputLimitValidator child; other edits are left as they are.
void CQuarnelDlg::SetInputLimits() {
    for (const ControlSpec& row : ControlTable()) {
        if (row.kind != ControlKind::Edit || row.inputLimit <= 0) {
            continue;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(Control(row.id))) {
            if (auto* limit = edit->findChild<InputLimitValidator*>()) {
                limit->SetLimit(row.inputLimit);
            }
        }
    }
}

// Hides the firmware panel, its button and its progress bar, then lets the layout rule recompute
// the sleep panel from the current rectangles. The server panel and the hour, min and sec labels
// are inputs only and are not moved.
void CQuarnelDlg::ApplyFirmwareHiddenLayout() {
    for (const int id : {ctl::FirmwareUpdatePanel, ctl::UpdateButton, ctl::UpdateProgress}) {
        Control(id)->hide();
    }
    SleepPanelRects in;
    in.sleepPanel = RectOf(Control(ctl::SleepModePanel));
    in.serverPanel = RectOf(Control(ctl::ServerConfigPanel));
    in.timeToSleep = RectOf(Control(ctl::TimeToSleepLabel));
    in.timeToWakeup = RectOf(Control(ctl::TimeToWakeupLabel));
    in.hour = RectOf(Control(ctl::HourLabel));
    in.min = RectOf(Control(ctl::MinLabel));
    in.sec = RectOf(Control(ctl::SecLabel));
    in.sleepHour = RectOf(Control(ctl::SleepHourEdit));
    in.sleepMin = RectOf(Control(ctl::SleepMinEdit));
    in.sleepSec = RectOf(Control(ctl::SleepSecEdit));
    in.wakeHour = RectOf(Control(ctl::WakeupHourEdit));
    in.wakeMin = RectOf(Control(ctl::WakeupMinEdit));
    in.wakeSec = RectOf(Control(ctl::WakeupSecEdit));

    const SleepPanelRects out = FirmwareHiddenLayout(in);
    SetRect(Control(ctl::SleepModePanel), out.sleepPanel);
    SetRect(Control(ctl::TimeToSleepLabel), out.timeToSleep);
    SetRect(Control(ctl::SleepHourEdit), out.sleepHour);
    SetRect(Control(ctl::SleepMinEdit), out.sleepMin);
    SetRect(Control(ctl::SleepSecEdit), out.sleepSec);
    SetRect(Control(ctl::TimeToWakeupLabel), out.timeToWakeup);
    SetRect(Control(ctl::WakeupHourEdit), out.wakeHour);
    SetRect(Control(ctl::WakeupMinEdit), out.wakeMin);
    SetRect(Control(ctl::WakeupSecEdit), out.wakeSec);
}

void CQuarnelDlg::ApplyLabelWrapAdjustment() {
    // Measured in the platform's default font, not the form's: the label's text may be
    // narrower on screen than measured, and that is the rule.
    const QFontMetrics metrics(QApplication::font());
    // Entries 2 and 3 of the sleep-mode section give the measured widths for the two labels. Each
    // label is rewrapped from its current rectangle.
    QWidget* sleep = Control(ctl::TimeToSleepLabel);
    const int sleepWidth =
        metrics.horizontalAdvance(ToQString(m_lang.Entry(LangSection::SleepMode, 2)));
    SetRect(sleep, WrapTimeToSleepLabel(RectOf(sleep), sleepWidth));

    QWidget* wakeup = Control(ctl::TimeToWakeupLabel);
    const int wakeupWidth =
        metrics.horizontalAdvance(ToQString(m_lang.Entry(LangSection::SleepMode, 3)));
    SetRect(wakeup, WrapTimeToWakeupLabel(RectOf(wakeup), wakeupWidth));
}

void CQuarnelDlg::CentreOnScreen() {
    // Uses the form's screen, or the primary one if the form has none yet; with no screen at all
    // the form stays where it is. The available geometry leaves out task bars, so the form is
    // centred in the usable area.
    QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (s == nullptr) {
        return;
    }
    const QRect area = s->availableGeometry();
    const PxPoint at =
        CentredTopLeft(width(), height(), {area.x(), area.y(), area.width(), area.height()});
    move(at.x, at.y);
}

// Handlers ----------------------------------------------------------------------------

bool CQuarnelDlg::RunHandler(const std::function<void()>& handler) noexcept {
    // m_running counts handlers on the stack. A handler can re-enter the event loop, as KeepAlive
    // does, and a timer's handler can run inside it. Only the last one to return carries out a
    // deferred done(), so the form never closes under a running handler.
    ++m_running;
    bool completed = false;
    try {
        handler();
        completed = true;
    } catch (const LangEntryMissing& e) {
        ReportError(MissingEntryText(e));
    } catch (const std::exception& e) {
        ReportError(u"An unexpected error ended the command: " +
                    QString::fromLocal8Bit(e.what()).toStdU16String());
    } catch (...) {
        ReportError(u"An unexpected error ended the command.");
    }
    --m_running;
    if (m_running == 0 && m_pendingDone) {
        // The request is taken and cleared before done(), which then sees m_running at zero and
        // closes at once.
        const int result = *m_pendingDone;
        m_pendingDone.reset();
        done(result);
    }
    return completed;
}

// Keeps a throwing message box from breaking RunHandler's noexcept.
void CQuarnelDlg::ReportError(const std::u16string& text) noexcept {
    try {
        m_ui.ShowErrorBox(text);
    } catch (...) {
        // Nothing is left to report with.
    }
}

void CQuarnelDlg::ConnectCommands() {
    // Only push buttons are collected for CommandFocus; the check boxes in the table get connected
    // but are not passed on. A table ID whose control is not a button is skipped.
    std::vector<QWidget*> pushButtons;
    for (const Command& command : kCommands) {
        auto* button = qobject_cast<QAbstractButton*>(Control(command.id));
        if (button == nullptr) {
            continue;
        }
        if (qobject_cast<QPushButton*>(button) != nullptr) {
            pushButtons.push_back(button);
        }
        // `clicked` comes from the user (mouse or Space) and after a check box's toggle;
        // setChecked() by a command does not raise it.
        connect(button, &QAbstractButton::clicked, this, [this, command] {
            // Calls the member with the entry's own ID, which only OnAddressMode uses. The
            // connection has the form as context, so Qt drops it when the form is destroyed.
            RunHandler([this, command] { (this->*command.handler)(command.id); });
        });
    }
    new CommandFocus(*this, pushButtons);
}

void CQuarnelDlg::OnGetParameter(int) {
    // The get, set and default commands each build a fresh context of link, form and UI services,
    // and share m_params across calls.
    CommandContext ctx = WindowContext();
    GetParameter(ctx, m_params);
}

void CQuarnelDlg::OnSetParameter(int) {
    CommandContext ctx = WindowContext();
    SetParameter(ctx, m_params);
}

void CQuarnelDlg::OnSetDefault(int) {
    CommandContext ctx = WindowContext();
    SetDefault(ctx, m_params);
}

void CQuarnelDlg::OnAddressMode(int id) {
    OnAddressModeClicked(*this, id);
}

void CQuarnelDlg::OnGetGpsLog(int) {
    // The GPS log commands are handed to LogTasks, which owns the workers and the download timers.
    m_logTasks.OnGetGpsLog();
}

void CQuarnelDlg::OnEraseGpsLog(int) {
    m_logTasks.OnEraseGpsLog();
}

void CQuarnelDlg::OnUpdate(int) {
    CommandContext ctx = WindowContext();
    OnUpdateFirmware(ctx);
}

// Maps the Qt timer back to the ID that StartTimer handed out and runs LogTasks' handler for it
// inside RunHandler. A timer not found in m_timers goes to QDialog.
void CQuarnelDlg::timerEvent(QTimerEvent* event) {
    for (const auto& [timerId, qtTimer] : m_timers) {
        if (qtTimer == event->timerId()) {
            const int id = timerId;
            RunHandler([this, id] { m_logTasks.OnTimer(id); });
            return;
        }
    }
    QDialog::timerEvent(event);
}

// Keys and closing ----------------------------------------------------------------------

void CQuarnelDlg::WatchKeys() {
    // The Mode combo box's list exists only once asked for; it is watched too, so Enter
    // and Escape do nothing while it is dropped down either.
    if (auto* combo = qobject_cast<QComboBox*>(Control(ctl::ModeCombo))) {
        // The result is unused; the call is there to create the popup list now, so findChildren
        // below finds it.
        combo->view();
    }
    // findChildren searches the whole tree, so the filter goes on every descendant, not only on
    // direct children.
    for (QWidget* w : findChildren<QWidget*>()) {
        w->installEventFilter(this);
    }
}

bool CQuarnelDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Some widgets act on Enter and Escape before the key press arrives (the Mode
        // list closes and picks its item here); taking the override leaves the key press
        // to the filter below.
        auto* key = static_cast<QKeyEvent*>(event);
        // Only Swallow is taken at this stage, classified as outside a phone edit; every other
        // action waits for the key press.
        if (ClassifyKey(key->key(), key->modifiers(), key->nativeVirtualKey(), false) ==
            KeyAction::Swallow) {
            event->accept();
            return true;
        }
    }
    // Once PreTranslateMessage consumes a key press, the watched widget never sees it.
    if (event->type() == QEvent::KeyPress &&
        PreTranslateMessage(watched, *static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CQuarnelDlg::keyPressEvent(QKeyEvent* event) {
    // Keys sent to the form itself go through the same rules. The event is accepted when consumed.
    if (PreTranslateMessage(this, *event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CQuarnelDlg::PreTranslateMessage(QObject* target, const QKeyEvent& key) {
    // The three phone edits are recognised by identity so that ClassifyKey can apply their own key
    // rules.
    const bool inPhoneEdit = target == Control(ctl::ScuPhoneEdit) ||
                             target == Control(ctl::SosPhoneEdit) ||
                             target == Control(ctl::SmsPhoneEdit);
    switch (ClassifyKey(key.key(), key.modifiers(), key.nativeVirtualKey(), inPhoneEdit)) {
        case KeyAction::Pass:
            return false;
        case KeyAction::Swallow:
            return true;
        case KeyAction::Cancel:
            // reject() goes through done(), so a cancel during a running handler is deferred like
            // any close.
            reject();
            return true;
        case KeyAction::Close:
            close();
            return true;
        case KeyAction::Help:
            // Help consumes the key even when no onHelp handler is set.
            if (m_options.onHelp) {
                RunHandler(m_options.onHelp);
            }
            return true;
        case KeyAction::NextOtherField:
        case KeyAction::PreviousOtherField:
            // The direction comes from classifying the key a second time with the same inputs.
            FocusOtherField(ClassifyKey(key.key(), key.modifiers(), key.nativeVirtualKey(),
                                        inPhoneEdit) == KeyAction::NextOtherField);
            return true;
    }
    return false;
}

void CQuarnelDlg::FocusOtherField(bool forward) {
    // The shown, enabled fields that take the focus from a click but not from Tab.
    std::vector<QWidget*> fields;
    // Takes only fields whose policy is exactly ClickFocus, so controls that also take Tab are
    // left out. With three fields and the focus on the last, forward gives (2 + 1) % 3 = 0 and
    // wraps to the first. Backward from the first gives (0 + 3 - 1) % 3 = 2. With the focus
    // elsewhere, forward starts at the first field and backward at the last.
    for (QWidget* w : m_controls.InCreationOrder()) {
        if (w->focusPolicy() == Qt::ClickFocus && !w->isHidden() && w->isEnabledTo(this)) {
            fields.push_back(w);
        }
    }
    if (fields.empty()) {
        return;
    }
    const auto at = std::find(fields.begin(), fields.end(), QApplication::focusWidget());
    size_t next = 0;
    if (at == fields.end()) {
        next = forward ? 0 : fields.size() - 1;
    } else {
        const size_t here = static_cast<size_t>(at - fields.begin());
        next = forward ? (here + 1) % fields.size() : (here + fields.size() - 1) % fields.size();
    }
    fields[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void CQuarnelDlg::done(int result) {
    if (m_running > 0) {
        // A command on this thread is still using the form; it closes once that returns.
        m_pendingDone = result;
        return;
    }
    // The workers and timers stop before QDialog::done, so they are down before exec() returns.
    ShutdownTasks();
    QDialog::done(result);
}

void CQuarnelDlg::ShutdownTasks() noexcept {
    if (m_shutDown) {
        return;
    }
    // The bridge is told first, then the log workers stop, then every timer is killed and
    // forgotten, so no later timer event reaches LogTasks.
    m_shutDown = true;
    m_bridge.BeginClosing();
    try {
        m_logTasks.Shutdown();
    } catch (...) {
        // The workers are gone either way; nothing to report to a closing window.
    }
    for (const auto& [timerId, qtTimer] : m_timers) {
        killTimer(qtTimer);
    }
    m_timers.clear();
}

// FormAccess ------------------------------------------------------------------------------

std::u16string CQuarnelDlg::GetText(int id) {
    // Reads by control kind, trying each in turn: line edit, plain-text phone field, combo box,
    // button, label, group box. An unknown ID or another kind gives an empty string.
    QWidget* w = Control(id);
    QString text;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        text = edit->text();
    } else if (auto* phone = qobject_cast<QPlainTextEdit*>(w)) {
        text = phone->toPlainText();
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        text = combo->currentText();
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        text = button->text();
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        text = label->text();
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
        text = box->title();
    }
    return text.toStdU16String();
}

void CQuarnelDlg::SetText(int id, const std::u16string& value) {
    QWidget* w = Control(id);
    const QString text = ToQString(value);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        SetTextAsIs(*edit, text);
    } else if (auto* phone = qobject_cast<QPlainTextEdit*>(w)) {
        phone->setPlainText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // Sets only the edit text of a combo box and leaves its index as it is; GetSelection
        // settles the two by text.
        combo->setEditText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(text);
        // Only labels that display a value also go through FollowShownValue, after their text
        // changes.
        if (IsValueDisplay(id)) {
            FollowShownValue(*label);
        }
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
        box->setTitle(text);
    }
}

bool CQuarnelDlg::IsChecked(int id) {
    // A missing control, or one that is not a check box, reads as unchecked, and SetChecked then
    // does nothing.
    auto* box = qobject_cast<QCheckBox*>(Control(id));
    return box != nullptr && box->isChecked();
}

void CQuarnelDlg::SetChecked(int id, bool checked) {
    if (auto* box = qobject_cast<QCheckBox*>(Control(id))) {
        box->setChecked(checked);
    }
}

int CQuarnelDlg::GetSelection(int id) {
    auto* combo = qobject_cast<QComboBox*>(Control(id));
    if (combo == nullptr) {
        return -1;
    }
    // An editable combo box keeps its old index while the user types, so the text decides:
    // the entry it shows exactly, or none.
    const QString text = combo->currentText();
    const int current = combo->currentIndex();
    // With item 2 current and item 0's text typed exactly, the texts differ, so findText returns
    // 0. Text matching no item gives -1.
    if (current >= 0 && combo->itemText(current) == text) {
        return current;
    }
    return combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void CQuarnelDlg::SetSelection(int id, int index) {
    auto* combo = qobject_cast<QComboBox*>(Control(id));
    if (combo == nullptr) {
        return;
    }
    // Any index outside 0 to count-1, such as -1, clears both the index and the shown text. The
    // edit text is set as well, since GetSelection compares against it.
    if (index >= 0 && index < combo->count()) {
        combo->setCurrentIndex(index);
        combo->setEditText(combo->itemText(index));
    } else {
        combo->setCurrentIndex(-1);
        combo->clearEditText();
    }
}

void CQuarnelDlg::AddItem(int id, const std::u16string& text) {
    if (auto* combo = qobject_cast<QComboBox*>(Control(id))) {
        // Adding the first item must not select it: the selection stays as it was.
        const int current = combo->currentIndex();
        const QString shown = combo->currentText();
        combo->addItem(ToQString(text));
        // QComboBox selects the first item added to an empty box. Setting the index back to -1 and
        // restoring the shown text undoes that.
        if (current < 0) {
            combo->setCurrentIndex(-1);
            combo->setEditText(shown);
        }
    }
}

int CQuarnelDlg::ItemCount(int id) {
    auto* combo = qobject_cast<QComboBox*>(Control(id));
    return combo != nullptr ? combo->count() : 0;
}

bool CQuarnelDlg::IsEnabled(int id) {
    QWidget* w = Control(id);
    // isEnabledTo(this) counts a control as disabled when a parent panel is disabled, whatever the
    // state of the form itself.
    return w != nullptr && w->isEnabledTo(this);
}

void CQuarnelDlg::SetEnabled(int id, bool enabled) {
    if (QWidget* w = Control(id)) {
        w->setEnabled(enabled);
    }
}

bool CQuarnelDlg::IsVisible(int id) {
    QWidget* w = Control(id);
    // Uses isHidden, so a control counts as shown unless it was hidden explicitly, even before the
    // form is on screen, as during start-up.
    return w != nullptr && !w->isHidden();
}

void CQuarnelDlg::SetVisible(int id, bool visible) {
    if (QWidget* w = Control(id)) {
        w->setVisible(visible);
    }
}

int CQuarnelDlg::GetProgress(int id) {
    auto* bar = qobject_cast<FormProgressBar*>(Control(id));
    // A missing control, or one that is not a FormProgressBar, reads as 0.
    return bar != nullptr ? bar->Position() : 0;
}

void CQuarnelDlg::SetProgress(int id, int position) {
    if (auto* bar = qobject_cast<FormProgressBar*>(Control(id))) {
        bar->SetPosition(position);
    }
}

int CQuarnelDlg::StartTimer(int timerId, int periodMs) {
    // Restarting an active ID replaces its Qt timer. A negative period is clamped to 0, and Qt
    // fires a zero timer each time the event loop has no other events waiting.
    StopTimer(timerId);
    m_timers[timerId] = startTimer(std::max(periodMs, 0));
    return timerId;
}

void CQuarnelDlg::StopTimer(int handle) {
    const auto it = m_timers.find(handle);
    if (it != m_timers.end()) {
        killTimer(it->second);
        m_timers.erase(it);
    }
}

void CQuarnelDlg::KeepAlive() {
    // Timer and paint events are still processed, so a timer's handler can run from inside the
    // current handler; RunHandler's counter keeps any close request deferred meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace quarnel
