// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "os/files.h"

namespace quarnel::os {

// The bytes become char8_t unchanged, so the path decodes them as UTF-8 rather than in the narrow
// code page.
std::filesystem::path PathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The bytes come back as plain char, still in UTF-8.
std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace quarnel::os
