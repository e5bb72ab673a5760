// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record/csv_text.h"

namespace quarnel::record {

// Quotes the text only when it holds a comma, a quote, a CR or an LF; otherwise it comes back as
// it is. Each quote inside is doubled, so `a"b` becomes `"a""b"`.
std::string CsvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

// Each field goes through CsvField and is joined by commas, then the CR LF is added, so an empty
// span gives "\r\n" alone.
std::string CsvLine(std::span<const std::string> fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        line += (i == 0 ? "" : ",") + CsvField(fields[i]);
    }
    return line + "\r\n";
}

// Starts one empty field, so an empty line gives one empty field. The scan starts at m_end, and
// m_end moves only when a line end outside quotes is reached. When the text runs out first, it
// returns false and leaves m_end at the start of the record cut short.
bool CsvReader::Next(std::vector<std::string>& fields) {
    fields.assign(1, std::string());
    bool quoted = false;
    bool wasQuoted = false;
    for (size_t at = m_end; at < m_text.size(); ++at) {
        const char c = m_text[at];
        if (quoted) {
            if (c != '"') {
                fields.back() += c;
            } else if (at + 1 < m_text.size() && m_text[at + 1] == '"') {
                fields.back() += '"';
                ++at;
            } else {
                quoted = false;
            }
        } else if (c == '"' && fields.back().empty() && !wasQuoted) {
            quoted = true;
            wasQuoted = true;
        } else if (c == ',') {
            fields.emplace_back();
            wasQuoted = false;
        } else if (c == '\n' || (c == '\r' && at + 1 < m_text.size() && m_text[at + 1] == '\n')) {
            m_end = at + (c == '\r' ? 2 : 1);
            return true;
        } else {
            fields.back() += c;
        }
    }
    return false;
}

}  // namespace quarnel::record
