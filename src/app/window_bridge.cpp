// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/window_bridge.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QThread>
#include <chrono>
#include <exception>

namespace quarnel {

// Only references are stored; the two bridge objects are built by their member initialisers and
// point back at this bridge.
WindowBridge::WindowBridge(QObject& window, FormAccess& form, UiServices& ui)
    : m_window(window), m_form(form), m_ui(ui) {}

bool WindowBridge::OnWindowThread() const {
    // Decides for every bridged call whether it runs directly or is queued: true only on the
    // thread the window object belongs to.
    return QThread::currentThread() == m_window.thread();
}

template <typename R, typename Call>
R WindowBridge::Carry(R closed, Call call) {
    // Directly, even after closing began: a blocking queued call to the thread that is itself
    // waiting would never be delivered.
    if (OnWindowThread()) {
        return call();
    }
    {
        // The flag check and the count happen under the lock that BeginClosing sets the flag
        // under. Either this call sees the flag and returns `closed` without queuing, or
        // BeginClosing sees it in m_inFlight and waits for it.
        std::lock_guard lock(m_mutex);
        if (IsClosing()) {
            return closed;
        }
        ++m_inFlight;
    }
    // Starts as `closed`, so a queued call that finds closing begun still returns the closing
    // answer.
    R result = closed;
    std::exception_ptr error;
    // The window's thread runs the call unless closing began while it was queued; either
    // way the queued call finishes, which is what releases this thread. An exception goes
    // back to the caller rather than into the window's event loop.
    QMetaObject::invokeMethod(
        &m_window,
        [this, &result, &error, &call] {
            // Closing began after this call was counted. The lambda returns without touching the
            // form, which still releases the waiting thread.
            if (IsClosing()) {
                return;
            }
            try {
                // `result`, `error` and `call` live in this thread's frame. The blocking
                // connection keeps that frame alive until the lambda has finished.
                result = call();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    {
        std::lock_guard lock(m_mutex);
        // Decremented under the lock, then announced, so BeginClosing's wait for zero wakes up.
        --m_inFlight;
    }
    m_settled.notify_all();
    if (error) {
        // The window thread's exception is raised again here, on the caller's thread.
        std::rethrow_exception(error);
    }
    return result;
}

template <typename Call>
void WindowBridge::CarryVoid(Call call) {
    // The void call is wrapped to return true so Carry has a result type; the bool, including the
    // closing `false`, is dropped.
    Carry(false, [&call] {
        call();
        return true;
    });
}

void WindowBridge::BeginClosing() {
    {
        std::lock_guard lock(m_mutex);
        // Set while holding the mutex, so it is ordered against Carry's check-and-count.
        m_closing.store(true, std::memory_order_release);
    }
    // A worker may already be waiting on a queued call, or be about to queue one: deliver
    // them here (they see the closing flag and do nothing) until none is left.
    std::unique_lock lock(m_mutex);
    // The lock is released while posted meta-calls for the window are delivered, because each
    // finishing worker needs it to decrement. The 1 ms wait gives a worker that has counted itself
    // but not yet queued its call time to post it. A second call finds the count at zero and
    // returns.
    while (m_inFlight > 0) {
        lock.unlock();
        QCoreApplication::sendPostedEvents(&m_window, QEvent::MetaCall);
        lock.lock();
        m_settled.wait_for(lock, std::chrono::milliseconds(1), [this] { return m_inFlight == 0; });
    }
}

int WindowBridge::CallsOnTheirWay() const {
    std::lock_guard lock(m_mutex);
    return m_inFlight;
}

// FormAccess

std::u16string WindowBridge::BridgeForm::GetText(int id) {
    // Closing answers: empty text here; GetSelection gives -1, and ItemCount, GetProgress and
    // StartTimer give 0.
    return m_b.Carry(std::u16string(), [&] { return m_b.m_form.GetText(id); });
}

void WindowBridge::BridgeForm::SetText(int id, const std::u16string& text) {
    m_b.CarryVoid([&] { m_b.m_form.SetText(id, text); });
}

bool WindowBridge::BridgeForm::IsChecked(int id) {
    return m_b.Carry(false, [&] { return m_b.m_form.IsChecked(id); });
}

void WindowBridge::BridgeForm::SetChecked(int id, bool checked) {
    m_b.CarryVoid([&] { m_b.m_form.SetChecked(id, checked); });
}

int WindowBridge::BridgeForm::GetSelection(int id) {
    return m_b.Carry(-1, [&] { return m_b.m_form.GetSelection(id); });
}

void WindowBridge::BridgeForm::SetSelection(int id, int index) {
    m_b.CarryVoid([&] { m_b.m_form.SetSelection(id, index); });
}

void WindowBridge::BridgeForm::AddItem(int id, const std::u16string& text) {
    m_b.CarryVoid([&] { m_b.m_form.AddItem(id, text); });
}

int WindowBridge::BridgeForm::ItemCount(int id) {
    return m_b.Carry(0, [&] { return m_b.m_form.ItemCount(id); });
}

bool WindowBridge::BridgeForm::IsEnabled(int id) {
    return m_b.Carry(false, [&] { return m_b.m_form.IsEnabled(id); });
}

void WindowBridge::BridgeForm::SetEnabled(int id, bool enabled) {
    m_b.CarryVoid([&] { m_b.m_form.SetEnabled(id, enabled); });
}

bool WindowBridge::BridgeForm::IsVisible(int id) {
    return m_b.Carry(false, [&] { return m_b.m_form.IsVisible(id); });
}

void WindowBridge::BridgeForm::SetVisible(int id, bool visible) {
    m_b.CarryVoid([&] { m_b.m_form.SetVisible(id, visible); });
}

int WindowBridge::BridgeForm::GetProgress(int id) {
    return m_b.Carry(0, [&] { return m_b.m_form.GetProgress(id); });
}

void WindowBridge::BridgeForm::SetProgress(int id, int position) {
    m_b.CarryVoid([&] { m_b.m_form.SetProgress(id, position); });
}

int WindowBridge::BridgeForm::StartTimer(int timerId, int periodMs) {
    return m_b.Carry(0, [&] { return m_b.m_form.StartTimer(timerId, periodMs); });
}

void WindowBridge::BridgeForm::StopTimer(int handle) {
    m_b.CarryVoid([&] { m_b.m_form.StopTimer(handle); });
}

void WindowBridge::BridgeForm::KeepAlive() {
    // Another thread never holds the window up, so there is nothing to keep alive.
    if (m_b.OnWindowThread()) {
        // From another thread this does nothing at all, closing or not.
        m_b.m_form.KeepAlive();
    }
}

// UiServices

void WindowBridge::BridgeUi::ShowMessage(const std::u16string& text) {
    m_b.CarryVoid([&] { m_b.m_ui.ShowMessage(text); });
}

void WindowBridge::BridgeUi::ShowErrorBox(const std::u16string& text) {
    m_b.CarryVoid([&] { m_b.m_ui.ShowErrorBox(text); });
}

std::optional<SaveChoice> WindowBridge::BridgeUi::SaveFileDialog(const FileDialogOptions& options) {
    // Both dialogs answer with an empty optional when closing, the same as a cancelled dialog.
    return m_b.Carry(std::optional<SaveChoice>(), [&] { return m_b.m_ui.SaveFileDialog(options); });
}

std::optional<std::filesystem::path> WindowBridge::BridgeUi::OpenFileDialog(
    const FileDialogOptions& options) {
    return m_b.Carry(std::optional<std::filesystem::path>(),
                     [&] { return m_b.m_ui.OpenFileDialog(options); });
}

}  // namespace quarnel
