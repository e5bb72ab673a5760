// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/record_output.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace quarnel::cli {

namespace {

// The heading text of each column, "TRACKER" for Path. A value outside the enum gets an empty
// heading.
std::string_view Heading(RowColumn column) {
    switch (column) {
        case RowColumn::Imei:
            return "IMEI";
        case RowColumn::Time:
            return "TIME (UTC)";
        case RowColumn::Station:
            return "STATION";
        case RowColumn::Path:
            return "TRACKER";
        case RowColumn::Command:
            return "COMMAND";
        case RowColumn::Profile:
            return "PROFILE";
        case RowColumn::Checksum:
            return "CHECKSUM";
        case RowColumn::Firmware:
            return "FIRMWARE";
        case RowColumn::Result:
            return "RESULT";
    }
    return "";
}

// The text of one cell: the row's field, with Time turned into UTC text. An empty text becomes
// "-", and any other passes through ShownText.
std::string Cell(const record::RecordRow& row, RowColumn column) {
    std::string text;
    switch (column) {
        case RowColumn::Imei:
            text = row.imei;
            break;
        case RowColumn::Time:
            text = record::UtcText(row.timeMs);
            break;
        case RowColumn::Station:
            text = row.station;
            break;
        case RowColumn::Path:
            text = row.devicePath;
            break;
        case RowColumn::Command:
            text = row.command;
            break;
        case RowColumn::Profile:
            text = row.profile;
            break;
        case RowColumn::Checksum:
            text = row.checksum;
            break;
        // For example, "1.2" before and "1.3" after shows "1.2 -> 1.3", while "1.2" before and ""
        // after shows just "1.2".
        case RowColumn::Firmware:
            // Before and after differ only when an update changed it (or left it unknown).
            text = row.firmwareBefore == row.firmwareAfter || row.firmwareAfter.empty()
                       ? row.firmwareBefore
                       : row.firmwareBefore + " -> " + row.firmwareAfter;
            break;
        case RowColumn::Result:
            text = row.result;
            break;
    }
    // The empty test comes before escaping, so a field that is really "-" and an empty field look
    // alike in the table.
    return text.empty() ? "-" : ShownText(text);
}

// Columns are aligned by characters, not bytes: the continuation bytes of UTF-8 take no
// room of their own.
size_t Width(std::string_view text) {
    // For example, "é" is the bytes 0xC3 0xA9: only 0xC3 counts, so its width is 1.
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace

// Bytes 0x80 and up pass unchanged, so UTF-8 letters stay whole. Doubling the backslash keeps a
// literal "\x09" in the data apart from an escaped tab, which also shows as "\x09".
std::string ShownText(std::string_view text) {
    std::string shown;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            // "\x" plus two hex digits plus the terminating NUL takes 5 bytes, within the 8.
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        } else if (c == '\\') {
            shown += "\\\\";
        } else {
            shown += c;
        }
    }
    return shown;
}

// All cells, header first, are built before anything is written, because each column's width
// depends on every line.
void PrintRowTable(std::ostream& out, const std::vector<record::RecordRow>& rows,
                   const std::vector<RowColumn>& columns) {
    std::vector<std::vector<std::string>> cells;
    std::vector<std::string> header;
    for (RowColumn c : columns) {
        header.emplace_back(Heading(c));
    }
    cells.push_back(header);
    for (const record::RecordRow& row : rows) {
        std::vector<std::string> line;
        for (RowColumn c : columns) {
            line.push_back(Cell(row, c));
        }
        cells.push_back(std::move(line));
    }
    // A column's width is its widest cell by Width, header included.
    std::vector<size_t> widths(columns.size(), 0);
    for (const auto& line : cells) {
        for (size_t i = 0; i < line.size(); ++i) {
            widths[i] = std::max(widths[i], Width(line[i]));
        }
    }
    for (const auto& line : cells) {
        std::string text;
        for (size_t i = 0; i < line.size(); ++i) {
            text += line[i];
            // The last column gets no padding, so no line ends in spaces. The others are padded to
            // their width plus two spaces: with width 8, "ab" is followed by 8 - 2 + 2 = 8 spaces.
            if (i + 1 < line.size()) {
                text += std::string(widths[i] - Width(line[i]) + 2, ' ');
            }
        }
        out << text << "\n";
    }
}

// Each member name comes from record::kColumns at the same index as the field in RowFields.
// ordered_json keeps that order, and exit_status and duration_ms follow as numbers.
void PrintRowJson(std::ostream& out, const std::vector<record::RecordRow>& rows) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const record::RecordRow& row : rows) {
        const auto fields = record::RowFields(row);
        nlohmann::ordered_json object;
        for (size_t i = 0; i < fields.size(); ++i) {
            object[std::string(record::kColumns[i])] = fields[i];
        }
        object["exit_status"] = row.exitStatus;
        object["duration_ms"] = row.durationMs;
        list.push_back(std::move(object));
    }
    // Indent 2, non-ASCII written as is, and invalid UTF-8 replaced with U+FFFD rather than
    // throwing mid-output.
    out << list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
}

}  // namespace quarnel::cli
