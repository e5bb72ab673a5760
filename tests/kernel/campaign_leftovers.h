// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

namespace quarnel::test {

// What one trial may leave for the next: the programs still running, gadgets in configfs,
// and device nodes (hidraw on the host side, hidg on the device side). Nodes go a moment
// after their device: each is waited for up to a few seconds. Empty when nothing is left.
std::vector<std::string> Leftovers();

// Takes down what Leftovers found, so the next trial starts clean after a failed one:
// kills the programs and removes the gadgets.
void ClearLeftovers();

// Takes down the gadget a killed quarnel-usb-tracker left on `udc`, as its user would.
bool RemoveLeftGadget(const std::string& udc, std::string& error);

}  // namespace quarnel::test
