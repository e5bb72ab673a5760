// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

namespace quarnel::test {

// The lines of `text`, each without its line end.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// The first line of `text` that holds `needle`; empty when none does.
inline std::string LineWith(const std::string& text, const std::string& needle) {
    for (const std::string& line : Lines(text)) {
        if (line.find(needle) != std::string::npos) {
            return line;
        }
    }
    return {};
}

}  // namespace quarnel::test
