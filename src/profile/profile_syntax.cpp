// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "profile/profile_syntax.h"

#include <cstdio>

#include "form/utf8.h"

namespace quarnel {

namespace {

// Only space and tab count as blanks; any other whitespace stays part of a key or value.
bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// C0 and C1 controls and DEL: invisible in an editor, so they travel as \xHH.
bool IsControl(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Gives the value of one hexadecimal digit in either case, or -1 for anything else.
int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

// Reads a value as the text after '=' gives it (already trimmed). Empty `problem` when fine.
std::u16string ReadValue(std::u16string_view raw, std::string& problem) {
    // An unquoted value comes back verbatim even when a problem is set; the caller drops the entry
    // on any problem.
    if (raw.empty() || raw.front() != u'"') {
        if (raw.find_first_of(u"#;") != std::u16string_view::npos) {
            problem =
                "a value holding '#' or ';' must be quoted (comments take a line of their own)";
        }
        return std::u16string(raw);
    }
    std::u16string value;
    // Scans from just after the opening quote; `i` stops on the closing quote, which the check
    // after the loop relies on.
    size_t i = 1;
    for (;; ++i) {
        if (i >= raw.size()) {
            problem = "the quoted value has no closing quote";
            return value;
        }
        const char16_t c = raw[i];
        if (c == u'"') {
            break;
        }
        if (c != u'\\') {
            value.push_back(c);
            continue;
        }
        // A backslash as the last character leaves nothing to escape, so the value counts as
        // unterminated.
        if (i + 1 >= raw.size()) {
            problem = "the quoted value has no closing quote";
            return value;
        }
        const char16_t e = raw[++i];
        if (e == u'"' || e == u'\\') {
            value.push_back(e);
        } else if (e == u'x' && i + 2 < raw.size() && HexDigit(raw[i + 1]) >= 0 &&
                   HexDigit(raw[i + 2]) >= 0) {
            // \x41 gives U+0041 and skips both digits, so escapes reach at most U+00FF. In "\x4"
            // the closing quote is no hex digit, so it falls to the unknown-escape branch.
            value.push_back(
                static_cast<char16_t>(HexDigit(raw[i + 1]) * 16 + HexDigit(raw[i + 2])));
            i += 2;
        } else {
            problem = "unknown escape in a quoted value (use \\\", \\\\ or \\xHH)";
            return value;
        }
    }
    // Because raw is already trimmed, only blanks may sit after the closing quote, so a value
    // followed by a comment, such as "a" # note, is refused.
    if (!Trim(raw.substr(i + 1)).empty()) {
        problem = "nothing may follow the closing quote on the line";
    }
    return value;
}

std::string Ascii(std::u16string_view s) {
    return EncodeUtf8(s);
}

}  // namespace

ProfileSyntax ParseProfileSyntax(std::string_view bytes) {
    ProfileSyntax out;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    std::string current;
    bool inSection = false;
    int lineNo = 0;
    // The lineNo == 0 test makes empty input pass once, as one blank line. A final newline adds no
    // extra line, since the loop ends when the bytes run out.
    while (!bytes.empty() || lineNo == 0) {
        ++lineNo;
        const size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        // One CR before the LF is removed, so CR LF and LF files give the same lines.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        std::u16string decoded;
        // A line that is not UTF-8 is reported with a 1-based byte position and skipped. Parsing
        // goes on, so later problems are still found.
        if (const auto bad = DecodeUtf8(line, decoded)) {
            out.problems.push_back(
                {lineNo, "not valid UTF-8 (at byte " + std::to_string(*bad + 1) + " of the line)"});
            continue;
        }
        const std::u16string_view text = Trim(decoded);
        if (text.empty() || text.front() == u'#' || text.front() == u';') {
            continue;
        }
        if (text.front() == u'[') {
            if (text.back() != u']') {
                out.problems.push_back({lineNo, "a section line must end with ']'"});
                continue;
            }
            // Every section line is recorded, so a repeated name appears twice in `sections`.
            current = Ascii(Trim(text.substr(1, text.size() - 2)));
            inSection = true;
            out.sections.push_back({current, lineNo});
            continue;
        }
        // The first '=' splits key from value, so a key cannot hold '=' while a value can.
        const size_t eq = text.find(u'=');
        if (eq == std::u16string_view::npos) {
            out.problems.push_back({lineNo, "expected \"key = value\", a [section] or a comment"});
            continue;
        }
        const std::u16string_view key = Trim(text.substr(0, eq));
        if (key.empty()) {
            out.problems.push_back({lineNo, "no key name before '='"});
            continue;
        }
        if (!inSection) {
            out.problems.push_back(
                {lineNo, "\"" + Ascii(key) + "\" comes before the first [section]"});
            continue;
        }
        std::string problem;
        std::u16string value = ReadValue(Trim(text.substr(eq + 1)), problem);
        if (!problem.empty()) {
            out.problems.push_back({lineNo, "[" + current + "] " + Ascii(key) + ": " + problem});
            continue;
        }
        out.entries.push_back({current, Ascii(key), std::move(value), lineNo});
    }
    return out;
}

std::string QuotedValue(std::u16string_view value) {
    std::u16string escaped = u"\"";
    for (const char16_t c : value) {
        if (c == u'"' || c == u'\\') {
            escaped.push_back(u'\\');
            escaped.push_back(c);
        } else if (IsControl(c)) {
            char hex[5];
            // Controls are all below U+00A0, so two hex digits suffice. snprintf writes four
            // characters and a terminator into five bytes; only the four are appended.
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(c));
            escaped.append(hex, hex + 4);
        } else {
            escaped.push_back(c);
        }
    }
    escaped.push_back(u'"');
    return EncodeUtf8(escaped);
}

std::string FormatValue(std::u16string_view value) {
    // Each trigger matches a case where ReadValue or Trim would change or refuse unquoted text.
    // For example, " a" becomes "\" a\"" and "x;y" becomes "\"x;y\"".
    bool quote = !value.empty() &&
                 (IsBlank(value.front()) || IsBlank(value.back()) || value.front() == u'"');
    for (const char16_t c : value) {
        quote = quote || c == u'#' || c == u';' || IsControl(c);
    }
    return quote ? QuotedValue(value) : EncodeUtf8(value);
}

std::string FormatEntry(std::string_view key, std::u16string_view value) {
    std::string line(key);
    line += " =";
    // An empty value gets no space and no quotes, and ReadValue reads the empty text after '='
    // back as empty.
    if (!value.empty()) {
        line += ' ';
        line += FormatValue(value);
    }
    return line;
}

}  // namespace quarnel
