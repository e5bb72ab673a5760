// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record/row_id.h"

#include <cstdio>
#include <mutex>
#include <random>

namespace quarnel::record {

namespace {

// The state every call shares, behind one mutex: the last millisecond used, the counter within it,
// and a generator seeded once from two 32-bit draws of std::random_device.
struct IdSource {
    std::mutex mutex;
    std::mt19937_64 random{[] {
        std::random_device device;
        return (static_cast<uint64_t>(device()) << 32) ^ device();
    }()};
    int64_t lastMs = -1;
    uint32_t counter = 0;
};

IdSource& Source() {
    static IdSource source;
    return source;
}

}  // namespace

std::string NewRowId(int64_t nowMs) {
    IdSource& source = Source();
    uint64_t ms = 0;
    uint32_t counter = 0;
    uint64_t random = 0;
    {
        std::lock_guard lock(source.mutex);
        // A clock that steps back keeps the last time, so the ids stay in order.
        if (nowMs > source.lastMs) {
            source.lastMs = nowMs;
            // Each new millisecond starts its counter at a random value from 0 to 511. That leaves
            // at least 3584 more ids before the counter passes 4095.
            source.counter = static_cast<uint32_t>(source.random() & 0x1FF);
        } else if (++source.counter > 0xFFF) {
            ++source.lastMs;
            source.counter = 0;
        }
        ms = static_cast<uint64_t>(source.lastMs);
        counter = source.counter;
        random = source.random();
    }
    // High holds 48 bits of time, the version nibble 7 and the 12-bit counter. Low holds 62 random
    // bits under RFC 9562's variant bits 10.
    const uint64_t high = (ms & 0xFFFFFFFFFFFFull) << 16 | 0x7000u | counter;
    const uint64_t low = (random & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx",
                  static_cast<unsigned>(high >> 32), static_cast<unsigned>((high >> 16) & 0xFFFF),
                  static_cast<unsigned>(high & 0xFFFF), static_cast<unsigned>(low >> 48),
                  static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    return text;
}

}  // namespace quarnel::record
