// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "device/read_ahead.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace quarnel {

ReadAhead::ReadAhead(ReadFn read) : m_read(std::move(read)) {}

void ReadAhead::Start() {
    if (m_keptResult == 0) {
        m_keptResult = m_read(m_kept.data(), m_kept.size(), 0);
    }
}

int ReadAhead::Read(uint8_t* data, size_t size, int timeoutMs) {
    // Taking the kept result also clears it, so each kept report or failure is returned once; a
    // negative one skips the read below and goes back unchanged.
    int n = std::exchange(m_keptResult, 0);
    if (n > 0) {
        // A kept report is cut to the caller's size: 65 bytes kept and a size of 64 return 64.
        n = static_cast<int>(std::min(static_cast<size_t>(n), size));
        std::memcpy(data, m_kept.data(), static_cast<size_t>(n));
    } else if (n == 0) {
        n = m_read(data, size, timeoutMs);
    }
    if (n > 0) {
        Start();
    }
    return n;
}

}  // namespace quarnel
