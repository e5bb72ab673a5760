// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>

#include "wine/wine_programs.h"

namespace quarnel::test {

// How long Wine's HID driver may take to show a tracker that was plugged in, or to drop one
// that was unplugged: it learns of it from udev's event and installs it as a new device,
// slowly under software emulation. A bound against a hang, not a measurement.
inline constexpr std::chrono::milliseconds kWineSeesPlug{90000};

// Why the Windows programs cannot run against a gadget tracker here, or nullptr.
const char* WineGadgetSkipReason();

// The HID agent under Wine, one for the whole test program: started at its first use (a
// Wine process takes seconds to start), its standard error kept in the temporary folder.
wine::WineAgent& SharedWineAgent();

}  // namespace quarnel::test
