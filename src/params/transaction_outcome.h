// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

#include "form/transaction_notes.h"
#include "params/param_catalogue.h"

namespace quarnel {

// "the reading of APN", "the writing of SCU Phone number 3" (entries count from 1).
std::string ItemAction(bool reading, const ParamItem& item, int entry = -1);

}  // namespace quarnel
