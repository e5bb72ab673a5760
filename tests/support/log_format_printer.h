// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <ostream>

#include "gpslog/log_format.h"

namespace quarnel {

// A log format as GoogleTest shows it, in a parameter's name or a failed check: its file
// extension ("gpx").
//
// Every test source that shows a LogFormat must include this. GoogleTest's printer for a
// type is a template instantiated in each source; one that does not see this function
// dumps the value's bytes instead, and the linker keeps either version for the whole test
// program (which one depends on inlining, so on the optimisation level).
inline void PrintTo(LogFormat format, std::ostream* os) {
    *os << LogFormatExtension(format);
}

}  // namespace quarnel
