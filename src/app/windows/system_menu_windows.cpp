// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's system menu on Windows: GetSystemMenu, and WM_SYSCOMMAND for our entries.
#include <windows.h>

#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QCoreApplication>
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

struct SystemMenuEntries::Impl final : QAbstractNativeEventFilter {
    QWidget& window;
    std::vector<QAction*> actions;
    bool added = false;

    Impl(QWidget& w, std::vector<QAction*> a) : window(w), actions(std::move(a)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~Impl() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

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

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override {
        if (type != "windows_generic_MSG") {
            return false;
        }
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message != WM_SYSCOMMAND || msg->hwnd != Window()) {
            return false;
        }
        const UINT id = static_cast<UINT>(msg->wParam) & 0xFFF0u;
        for (size_t i = 0; i < actions.size(); ++i) {
            if (id == kFirstId + kIdStep * static_cast<UINT>(i)) {
                // Queued: the system is still inside its menu loop here.
                QMetaObject::invokeMethod(actions[i], &QAction::trigger, Qt::QueuedConnection);
                *result = 0;
                return true;
            }
        }
        return false;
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
