// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/profile_menu.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>
#include <QWidget>
#include <string>
#include <vector>

#include "app/compare_dialog.h"
#include "app/profile_setting_names.h"
#include "app/system_menu.h"
#include "form/control_ids.h"
#include "form/utf8.h"
#include "os/files.h"
#include "params/param_commands.h"
#include "profile/headless_form.h"
#include "profile/profile_diff.h"
#include "profile/profile_file.h"
#include "profile/profile_form.h"
#include "profile/profile_write.h"

namespace quarnel {

namespace {

// A message box lists at most this many problems; a foreign file can have hundreds.
constexpr size_t kProblemsShown = 12;

QString Q(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

QString Q(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::u16string Wide(const std::string& utf8) {
    return Q(utf8).toStdU16String();
}

// The heading, a blank line, then one line each.
std::u16string Box(const std::u16string& heading, const std::vector<std::string>& lines,
                   const std::u16string& moreProblems) {
    std::u16string text = heading + u"\n";
    for (size_t i = 0; i < lines.size() && i < kProblemsShown; ++i) {
        text += u"\n" + Wide(lines[i]);
    }
    if (lines.size() > kProblemsShown) {
        text += u"\n" + moreProblems + u" " + Wide(std::to_string(lines.size() - kProblemsShown));
    }
    return text;
}

// The one local file a drag carries, if that is what it carries.
std::optional<std::filesystem::path> DroppedFile(const QMimeData* mime) {
    if (mime == nullptr || !mime->hasUrls() || mime->urls().size() != 1 ||
        !mime->urls().front().isLocalFile()) {
        return std::nullopt;
    }
    // The name as the system writes it (backslashes on Windows), from UTF-8: a narrow
    // string would be read in the Windows code page, which loses most scripts.
    const QString local = QDir::toNativeSeparators(mime->urls().front().toLocalFile());
    return os::PathFromUtf8(local.toStdString());
}

// Where a menu asked for with the keyboard opens: at the text cursor of an edit field, at
// the middle of anything else.
QPoint KeyboardMenuPoint(QWidget* w) {
    QRect cursor = w->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    if (!cursor.isValid() || !w->rect().contains(cursor.center())) {
        cursor = w->rect();
    }
    return w->mapToGlobal(cursor.center());
}

}  // namespace

ProfileMenu::ProfileMenu(ProfileMenuSetup setup) : m_setup(std::move(setup)) {
    QWidget& window = m_setup.window;
    const auto command = [this](void (ProfileMenu::*handler)()) {
        return [this, handler] { m_setup.run([this, handler] { (this->*handler)(); }); };
    };
    m_open = new QAction(this);
    m_open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(m_open, &QAction::triggered, this, command(&ProfileMenu::OpenProfile));
    m_save = new QAction(this);
    m_save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(m_save, &QAction::triggered, this, command(&ProfileMenu::SaveProfile));
    m_compare = new QAction(this);
    connect(m_compare, &QAction::triggered, this, command(&ProfileMenu::CompareWithTracker));
    // On the window, so their shortcuts work whichever control has the focus.
    window.addAction(m_open);
    window.addAction(m_save);
    window.addAction(m_compare);

    m_menu = new QMenu(&window);
    m_menu->addActions({m_open, m_save, m_compare});
    m_systemMenu =
        std::make_unique<SystemMenuEntries>(window, std::vector{m_open, m_save, m_compare});
    ApplyTexts();

    window.setAcceptDrops(true);
    Watch(&window);
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w != m_menu) {
            Watch(w);
        }
    }
}

ProfileMenu::~ProfileMenu() = default;

void ProfileMenu::Watch(QWidget* widget) {
    widget->installEventFilter(this);
}

std::u16string ProfileMenu::Text(ProfileText text) const {
    return ProfileTextOf(m_setup.texts, text);
}

void ProfileMenu::ApplyTexts() {
    m_open->setText(Q(Text(ProfileText::OpenProfile)));
    m_save->setText(Q(Text(ProfileText::SaveProfile)));
    m_compare->setText(Q(Text(ProfileText::CompareWithTracker)));
    m_menu->setTitle(Q(Text(ProfileText::MenuName)));
    m_menu->setAccessibleName(m_menu->title());
    m_systemMenu->Update();
}

FileDialogOptions ProfileMenu::ProfileFiles() const {
    FileDialogOptions options;
    options.filters = {{Text(ProfileText::ProfileFiles), u"*.ini"},
                       {Text(ProfileText::AllFiles), u"*.*"}};
    options.defaultExtension = u"ini";
    return options;
}

// The commands ---------------------------------------------------------------------------

void ProfileMenu::OpenProfile() {
    if (const auto path = m_setup.ui.OpenFileDialog(ProfileFiles())) {
        OpenProfileFile(*path);
    }
}

void ProfileMenu::OpenProfileFile(const std::filesystem::path& path) {
    const std::string name = os::Utf8FromPath(path);
    std::string error;
    const std::optional<CheckedProfile> checked =
        LoadProfileFile(path, ChecksumRule::Enforce, error);
    std::vector<std::string> problems;
    if (!checked) {
        problems.push_back(error);
    } else {
        for (const ProfileProblem& p : checked->problems) {
            problems.push_back(ProblemLine(name, p));
        }
    }
    if (checked && checked->Usable()) {
        // The Mode entries come from the language file; one that gives fewer than four
        // cannot show every mode, and an empty selection would be written as none.
        const int key = FindProfileKey("sleep", "mode");
        const std::u16string& mode = checked->profile.values[static_cast<size_t>(key)];
        const int entries = m_setup.form.ItemCount(ctl::ModeCombo);
        for (size_t i = 0; i < kModeNames.size(); ++i) {
            if (mode == Wide(std::string(kModeNames[i])) && static_cast<int>(i) >= entries) {
                problems.push_back(ProblemLine(
                    name,
                    {checked->keyLines[static_cast<size_t>(key)],
                     ValueProblemText(static_cast<size_t>(key), mode,
                                      "the window's Mode list has " + std::to_string(entries) +
                                          " entries (its language file gives too few)")}));
            }
        }
    }
    if (!problems.empty()) {
        m_setup.ui.ShowMessage(
            Box(Text(ProfileText::CannotOpen), problems, Text(ProfileText::MoreProblems)));
        return;
    }
    FillForm(checked->profile, m_setup.form);
}

void ProfileMenu::SaveProfile() {
    FileDialogOptions options = ProfileFiles();
    options.confirmOverwrite = true;
    const std::optional<SaveChoice> choice = m_setup.ui.SaveFileDialog(options);
    if (!choice) {
        return;
    }
    Profile profile = ProfileFromForm(m_setup.form);
    profile.readAt = UtcTimeText(m_setup.now());
    std::string error;
    if (!SaveProfileFile(choice->path, profile, error)) {
        m_setup.ui.ShowMessage(Box(Text(ProfileText::CannotSave), {error}, {}));
        return;
    }
    std::vector<std::string> refused;
    for (const ProfileProblem& p : ValueProblems(profile)) {
        refused.push_back(p.text);
    }
    if (!refused.empty()) {
        m_setup.ui.ShowMessage(
            Box(Text(ProfileText::SavedWithProblems), refused, Text(ProfileText::MoreProblems)));
    }
}

void ProfileMenu::CompareWithTracker() {
    HeadlessForm tracker;
    // The window repaints while the read goes on, as it does during Get Parameter.
    tracker.OnKeepAlive([this] { m_setup.form.KeepAlive(); });
    ParamState state;
    state.finishMessage = 0;
    CommandContext ctx{m_setup.link, tracker, m_setup.ui};
    const CommandOutcome read = GetParameter(ctx, state);
    if (read.ending == Ending::NoTracker || read.ending == Ending::Busy) {
        return;  // its message said so
    }

    std::vector<CompareRow> rows;
    for (const ProfileDifference& d :
         DiffWithTracker(ProfileFromForm(m_setup.form), ProfileFromForm(tracker))) {
        rows.push_back({Q(SettingName(m_setup.form, d.key)), Q(KeyName(d.key)),
                        Q(ShownValue(d.tracker)), Q(ShownValue(d.profile))});
    }
    const CompareTexts texts{
        Q(Text(ProfileText::CompareTitle)),   Q(Text(ProfileText::WouldChange)),
        Q(Text(ProfileText::NothingDiffers)), Q(Text(ProfileText::SettingColumn)),
        Q(Text(ProfileText::KeyColumn)),      Q(Text(ProfileText::TrackerColumn)),
        Q(Text(ProfileText::WindowColumn)),   Q(Text(ProfileText::Close)),
    };
    CompareDialog dialog(&m_setup.window, texts, rows);
    dialog.exec();
}

// Menus and drops ---------------------------------------------------------------------------

void ProfileMenu::ShowMenu(QWidget* widget, const QPoint& at, bool fromKeyboard) {
    ApplyTexts();
    std::unique_ptr<QMenu> own;
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        own.reset(line->createStandardContextMenu());
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
        own.reset(text->createStandardContextMenu());
    }
    QMenu* menu = m_menu;
    if (own) {
        own->addSeparator();
        own->addActions({m_open, m_save, m_compare});
        own->setAccessibleName(m_menu->title());
        menu = own.get();
    }
    if (fromKeyboard) {
        // Once the menu is up: a highlight set before it shows is dropped as it opens.
        QMetaObject::invokeMethod(
            menu,
            [menu] {
                for (QAction* action : menu->actions()) {
                    if (action->isEnabled() && !action->isSeparator() && action->isVisible()) {
                        menu->setActiveAction(action);
                        return;
                    }
                }
            },
            Qt::QueuedConnection);
    }
    menu->exec(at);
}

bool ProfileMenu::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) {
        return false;
    }
    switch (event->type()) {
        case QEvent::Show:
            if (widget == &m_setup.window && !m_shown) {
                // The language is loaded by now, and the window has its system window.
                m_shown = true;
                ApplyTexts();
            }
            return false;
        case QEvent::ContextMenu: {
            auto* e = static_cast<QContextMenuEvent*>(event);
            // Some systems turn the Menu key into a request of their own as well as a key
            // press; the key press (below) opens the menu on every system alike.
            if (e->reason() != QContextMenuEvent::Keyboard) {
                ShowMenu(widget, e->globalPos());
            }
            return true;
        }
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(event);
            const Qt::KeyboardModifiers held =
                k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            if ((k->key() == Qt::Key_Menu && held == Qt::NoModifier) ||
                (k->key() == Qt::Key_F10 && held == Qt::ShiftModifier)) {
                ShowMenu(widget, KeyboardMenuPoint(widget), true);
                return true;
            }
            return false;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            const auto path = DroppedFile(e->mimeData());
            if (!path) {
                return false;  // text for an edit field, say
            }
            if (m_setup.busy()) {
                e->ignore();
                return true;
            }
            e->acceptProposedAction();
            if (event->type() == QEvent::Drop) {
                // After the drop has ended: a message box inside it would hold up the
                // program the file came from.
                QMetaObject::invokeMethod(
                    this,
                    [this, file = *path] {
                        if (!m_setup.busy()) {
                            m_setup.run([this, file] { OpenProfileFile(file); });
                        }
                    },
                    Qt::QueuedConnection);
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace quarnel
