// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// CSV as RFC 4180 has it: fields separated by commas, records ended by CR LF; a field that
// holds a comma, a quote or a line end is quoted, its quotes doubled.
namespace quarnel::record {

// One field: as it is, or quoted.
std::string CsvField(std::string_view text);

// One record with its CR LF.
std::string CsvLine(std::span<const std::string> fields);

// Reads records from CSV text. A record ends at a line end outside quotes (CR LF, or LF
// alone as other programs write it); what follows the last one (a record cut short) is
// left unread.
class CsvReader {
public:
    explicit CsvReader(std::string_view text) : m_text(text) {}

    // The next whole record; false at the end or before a record cut short.
    bool Next(std::vector<std::string>& fields);

    // Where the records read so far end: the text after it is a record cut short, or
    // nothing.
    size_t End() const { return m_end; }

private:
    std::string_view m_text;
    size_t m_end = 0;
};

}  // namespace quarnel::record
