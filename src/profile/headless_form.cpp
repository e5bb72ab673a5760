// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "profile/headless_form.h"

#include "form/control_ids.h"
#include "profile/profile_keys.h"

namespace quarnel {

HeadlessForm::HeadlessForm() {
    // Fills the Mode combo box before any caller runs, so SetSelection on it finds real items and
    // copies their text.
    for (const std::u16string_view entry : kModeEntries) {
        AddItem(ctl::ModeCombo, std::u16string(entry));
    }
}

std::u16string HeadlessForm::GetText(int id) {
    // operator[] creates a default Control for an id never touched, so an unknown id reads as
    // empty text, unchecked, selection -1, enabled, visible and progress 0, and it stays in the
    // map afterwards.
    return m_controls[id].text;
}

void HeadlessForm::SetText(int id, const std::u16string& text) {
    m_controls[id].text = text;
}

bool HeadlessForm::IsChecked(int id) {
    return m_controls[id].checked;
}

void HeadlessForm::SetChecked(int id, bool checked) {
    m_controls[id].checked = checked;
}

int HeadlessForm::GetSelection(int id) {
    return m_controls[id].selection;
}

void HeadlessForm::SetSelection(int id, int index) {
    Control& c = m_controls[id];
    // An index outside the list, such as 4 when there are four items or any negative one, clears
    // the selection to -1 and the text to empty.
    const bool valid = index >= 0 && index < static_cast<int>(c.items.size());
    c.selection = valid ? index : -1;
    // A valid index copies that item's text into the control, so GetText returns the chosen entry
    // just as a combo box would.
    c.text = valid ? c.items[static_cast<size_t>(index)] : std::u16string();
}

void HeadlessForm::AddItem(int id, const std::u16string& text) {
    m_controls[id].items.push_back(text);
}

int HeadlessForm::ItemCount(int id) {
    return static_cast<int>(m_controls[id].items.size());
}

bool HeadlessForm::IsEnabled(int id) {
    return m_controls[id].enabled;
}

void HeadlessForm::SetEnabled(int id, bool enabled) {
    m_controls[id].enabled = enabled;
}

bool HeadlessForm::IsVisible(int id) {
    return m_controls[id].visible;
}

void HeadlessForm::SetVisible(int id, bool visible) {
    m_controls[id].visible = visible;
}

int HeadlessForm::GetProgress(int id) {
    return m_controls[id].progress;
}

void HeadlessForm::SetProgress(int id, int position) {
    m_controls[id].progress = position;
    // The observer is optional; without one, the position is only stored.
    if (m_progress) {
        m_progress(id, position);
    }
}

int HeadlessForm::StartTimer(int, int) {
    // Handles count up from 1; the timer id and period are ignored and nothing ever fires.
    return ++m_timers;
}

// Nothing is scheduled, so there is nothing to stop.
void HeadlessForm::StopTimer(int) {}

void HeadlessForm::KeepAlive() {
    // Does nothing unless OnKeepAlive has installed a callback.
    if (m_keepAlive) {
        m_keepAlive();
    }
}

void HeadlessForm::OnProgress(std::function<void(int id, int position)> observer) {
    // Replaces any earlier observer; passing an empty function turns the reports off.
    m_progress = std::move(observer);
}

void HeadlessForm::OnKeepAlive(std::function<void()> keepAlive) {
    m_keepAlive = std::move(keepAlive);
}

}  // namespace quarnel
