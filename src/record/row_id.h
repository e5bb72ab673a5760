// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>

namespace quarnel::record {

// A new row id: a time-ordered UUID (version 7 of RFC 9562) in its usual lower-case text,
// "0190b6d2-53a1-7c3e-9a41-5f0c2e8d7b16". The time in milliseconds comes first, then a
// counter that keeps the ids this process makes in one millisecond in order, then 62
// random bits, so stations that never talk to each other make ids that never meet. Safe
// to call from several threads.
std::string NewRowId(int64_t nowMs);

}  // namespace quarnel::record
