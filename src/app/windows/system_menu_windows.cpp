// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's system menu on Windows: GetSystemMenu, and WM_SYSCOMMAND for our entries.
#include <windows.h>
// commctrl.h needs windows.h first.
#include <commctrl.h>

#include <QAction>
#include <QKeySequence>
#include <QWidget>

#include "app/system_menu.h"

namespace quarnel {

namespace {

// Command IDs of our entries: below 0xF000, where the system's own (SC_CLOSE, ...) start,
// and with the low four bits clear, which the system uses for itself in WM_SYSCOMMAND.
constexpr UINT kFirstId = 0x0100;
constexpr UINT kIdStep = 0x10;

std::wstring EntryText(const QAction& action) {
    QString text = action.text();
    if (!action.shortcut().isEmpty()) {
        text += u'\t' + action.shortcut().toString(QKeySequence::NativeText);
    }
    return text.toStdWString();
}

}  // namespace

// The entries' command reaches the window as WM_SYSCOMMAND: posted when the user chooses an
// entry, sent when a program does (Choose). Qt hands WM_SYSCOMMAND to an application's
// native event filters only when it comes through the event loop, not when it is sent, so
// the window's procedure is subclassed: that sees the message whichever way it comes.
struct SystemMenuEntries::Impl final {
    QWidget& window;
    std::vector<QAction*> actions;
    bool added = false;
    HWND subclassed = nullptr;

    Impl(QWidget& w, std::vector<QAction*> a) : window(w), actions(std::move(a)) {}
    ~Impl() {
        if (subclassed != nullptr && IsWindow(subclassed)) {
            RemoveWindowSubclass(subclassed, &Impl::WindowProc, kSubclassId);
        }
    }

    static constexpr UINT_PTR kSubclassId = 1;

    // The window's own system window, or null when it has none (the offscreen platform).
    HWND Window() const {
        if (!window.testAttribute(Qt::WA_WState_Created)) {
            return nullptr;
        }
        const auto hwnd = reinterpret_cast<HWND>(window.winId());
        return IsWindow(hwnd) ? hwnd : nullptr;
    }

    HMENU Menu() const {
        const HWND hwnd = Window();
        return hwnd != nullptr ? GetSystemMenu(hwnd, FALSE) : nullptr;
    }

    // Watches the window's messages for our entries' commands; again if Qt made the window
    // anew.
    void Subclass(HWND hwnd) {
        if (hwnd == subclassed) {
            return;
        }
        if (SetWindowSubclass(hwnd, &Impl::WindowProc, kSubclassId,
                              reinterpret_cast<DWORD_PTR>(this))) {
            subclassed = hwnd;
        }
    }

    // Runs the action of our entry `command`; false for any other command.
    bool Run(WPARAM command) {
        const UINT id = static_cast<UINT>(command) & 0xFFF0u;
        for (size_t i = 0; i < actions.size(); ++i) {
            if (id == kFirstId + kIdStep * static_cast<UINT>(i)) {
                // Queued: the system may still be inside its menu loop here.
                QMetaObject::invokeMethod(actions[i], &QAction::trigger, Qt::QueuedConnection);
                return true;
            }
        }
        return false;
    }

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR, DWORD_PTR self) {
        if (message == WM_SYSCOMMAND && reinterpret_cast<Impl*>(self)->Run(wParam)) {
            return 0;
        }
        return DefSubclassProc(hwnd, message, wParam, lParam);
    }
};

SystemMenuEntries::SystemMenuEntries(QWidget& window, std::vector<QAction*> actions)
    : m_impl(std::make_unique<Impl>(window, std::move(actions))) {}

SystemMenuEntries::~SystemMenuEntries() = default;

void SystemMenuEntries::Update() {
    const HMENU menu = m_impl->Menu();
    if (menu == nullptr) {
        return;
    }
    m_impl->Subclass(m_impl->Window());
    if (!m_impl->added) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        for (size_t i = 0; i < m_impl->actions.size(); ++i) {
            AppendMenuW(menu, MF_STRING, kFirstId + kIdStep * static_cast<UINT>(i), L"");
        }
        m_impl->added = true;
    }
    for (size_t i = 0; i < m_impl->actions.size(); ++i) {
        const std::wstring text = EntryText(*m_impl->actions[i]);
        ModifyMenuW(menu, kFirstId + kIdStep * static_cast<UINT>(i), MF_BYCOMMAND | MF_STRING,
                    kFirstId + kIdStep * static_cast<UINT>(i), text.c_str());
    }
}

std::vector<std::u16string> SystemMenuEntries::Texts() const {
    std::vector<std::u16string> texts;
    const HMENU menu = m_impl->Menu();
    if (menu == nullptr || !m_impl->added) {
        return texts;
    }
    for (size_t i = 0; i < m_impl->actions.size(); ++i) {
        wchar_t text[256] = {};
        if (GetMenuStringW(menu, kFirstId + kIdStep * static_cast<UINT>(i), text, 256,
                           MF_BYCOMMAND) > 0) {
            texts.push_back(QString::fromWCharArray(text).toStdU16String());
        }
    }
    return texts;
}

bool SystemMenuEntries::Choose(size_t index) {
    const HWND hwnd = m_impl->Window();
    if (hwnd == nullptr || !m_impl->added || index >= m_impl->actions.size()) {
        return false;
    }
    SendMessageW(hwnd, WM_SYSCOMMAND, kFirstId + kIdStep * static_cast<WPARAM>(index), 0);
    return true;
}

}  // namespace quarnel
