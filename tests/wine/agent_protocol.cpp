// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "wine/agent_protocol.h"

#include <array>
#include <utility>

namespace quarnel::wine {

namespace {

// Only lower-case digits are written. DigitValue also reads upper case.
constexpr char kDigits[] = "0123456789abcdef";

// The value of one hexadecimal digit, or -1 for any other character, which FromHex treats as
// malformed.
int DigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// StatusWord and StatusFromWord both search this table, so changing a word here changes both
// directions of the protocol together.
constexpr std::array<std::pair<TransferStatus, const char*>, 4> kStatusWords = {{
    {TransferStatus::Done, "done"},
    {TransferStatus::TimedOut, "timeout"},
    {TransferStatus::Cancelled, "cancelled"},
    {TransferStatus::Failed, "failed"},
}};

// Shared by AccessWord and AccessFromWord in the same way.
constexpr std::array<std::pair<HidAccess, const char*>, 3> kAccessWords = {{
    {HidAccess::None, "none"},
    {HidAccess::Read, "read"},
    {HidAccess::Write, "write"},
}};

}  // namespace

std::string ToHex(const uint8_t* data, size_t size) {
    std::string hex;
    hex.reserve(2 * size);
    for (size_t i = 0; i < size; ++i) {
        // Each byte becomes two digits, high half first: 0xA7 gives "a7" and 0x05 gives "05". The
        // text is always twice the byte count.
        hex += kDigits[data[i] >> 4];
        hex += kDigits[data[i] & 0x0F];
    }
    return hex;
}

std::string ToHex(const std::string& text) {
    return ToHex(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::optional<std::vector<uint8_t>> FromHex(const std::string& hex) {
    // An odd length is refused before any pair is read, which keeps hex[i + 1] in range. An empty
    // string gives an empty vector, not nothing.
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = DigitValue(hex[i]);
        const int low = DigitValue(hex[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // "a7" gives high 10 and low 7, and 10 << 4 | 7 = 167 = 0xA7.
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return bytes;
}

std::optional<std::string> TextFromHex(const std::string& hex) {
    const std::optional<std::vector<uint8_t>> bytes = FromHex(hex);
    if (!bytes) {
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

const char* StatusWord(TransferStatus status) {
    for (const auto& [value, word] : kStatusWords) {
        if (value == status) {
            return word;
        }
    }
    // A status missing from the table is sent as "failed".
    return "failed";
}

std::optional<TransferStatus> StatusFromWord(const std::string& word) {
    for (const auto& [value, name] : kStatusWords) {
        if (word == name) {
            return value;
        }
    }
    return std::nullopt;
}

const char* AccessWord(HidAccess access) {
    for (const auto& [value, word] : kAccessWords) {
        if (value == access) {
            return word;
        }
    }
    // An access missing from the table is sent as "none".
    return "none";
}

std::optional<HidAccess> AccessFromWord(const std::string& word) {
    for (const auto& [value, name] : kAccessWords) {
        if (word == name) {
            return value;
        }
    }
    return std::nullopt;
}

std::vector<std::string> Words(const std::string& line) {
    std::string text = line;
    // Any number of trailing CR and LF characters are dropped, in any mix.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) {
        text.pop_back();
    }
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        // The line is split at every single space, so two spaces in a row make an empty word. An
        // empty line gives no words at all.
        const size_t end = text.find(' ', at);
        words.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return words;
}

std::optional<uint64_t> NumberFrom(const std::string& word) {
    // At most 19 digits: the largest, 9999999999999999999, is below 2^64 (about 1.8×10^19), so the
    // sum below cannot overflow. Twenty-digit numbers are refused even when they would fit, as are
    // signs and an empty word.
    if (word.empty() || word.size() > 19) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

}  // namespace quarnel::wine
