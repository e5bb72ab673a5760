// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "record/record_row.h"

namespace quarnel::cli {

// What a table of rows shows, left to right.
enum class RowColumn { Imei, Time, Station, Path, Command, Profile, Checksum, Firmware, Result };

// The rows as a table for people: a header line, columns aligned, the last one as long as
// it is. Each text as the terminal shows it safely (ShownText); an empty one as "-".
void PrintRowTable(std::ostream& out, const std::vector<record::RecordRow>& rows,
                   const std::vector<RowColumn>& columns);

// The rows for scripts: a JSON array of objects, one member per column of the record
// (its CSV names), exit_status and duration_ms as numbers.
void PrintRowJson(std::ostream& out, const std::vector<record::RecordRow>& rows);

// A text from the record as a terminal may show it: control characters (an escape that
// would recolour the screen or move the cursor, a line end that would forge a line) as
// \xNN, a backslash as \\.
std::string ShownText(std::string_view text);

}  // namespace quarnel::cli
