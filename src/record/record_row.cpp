// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record/record_row.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>

#include "os/files.h"

namespace quarnel::record {

namespace {

// Stands in for each byte that does not start a valid sequence.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The longest text a column keeps, in bytes: far above any IMEI, name or message, and
// within what a PostgreSQL index entry may hold.
constexpr size_t kMaxText = 1000;

// The length of the valid UTF-8 sequence at the start of `text`, or 0 (RFC 3629: no
// overlong forms, no surrogates, nothing above U+10FFFF).
size_t SequenceLength(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    // A NUL byte is not length 1: it gets 0 and is replaced.
    if (lead >= 0x01 && lead <= 0x7F) {
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Leads C0 and C1 would be overlong forms and are refused. For E0, a second byte of A0 or
    // above excludes overlong forms; for ED, a ceiling of 9F excludes surrogates. For F0, a floor
    // of 90 excludes overlong forms; for F4, a ceiling of 8F stops at U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid.
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

bool ParseInt(std::string_view text, int64_t& value) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // The whole text must be taken, so "12x" and "" fail, as does a value out of int64 range.
    return error == std::errc() && at == end && !text.empty();
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    // Counting years from March puts the leap day at the end of the year. For 1970-01-01 the year
    // becomes 1969, era 4, yearOfEra 369 and dayOfYear 306; then dayOfEra = 134685 + 92 - 3 + 306
    // = 135080, and 584388 + 135080 - 719468 = 0.
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

bool Digits(std::string_view text, size_t at, size_t count, int64_t& value) {
    if (text.size() < at + count) {
        return false;
    }
    const std::string_view part = text.substr(at, count);
    // The digit check refuses a sign that from_chars would accept.
    return part.find_first_not_of("0123456789") == std::string_view::npos && ParseInt(part, value);
}

int64_t DaysInMonth(int64_t year, int64_t month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

// Splits the milliseconds by floor division, so -1 becomes second -1 with 999 ms, which prints as
// 1969-12-31T23:59:59.999Z. The result is empty when UtcCalendar fails.
std::string UtcText(int64_t timeMs) {
    int64_t seconds = timeMs / 1000;
    int64_t ms = timeMs % 1000;
    if (ms < 0) {
        ms += 1000;
        --seconds;
    }
    std::tm tm{};
    if (!os::UtcCalendar(seconds, tm)) {
        return {};
    }
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(ms));
    return text;
}

// Accepts a date alone, or the date followed by T or a space and HH:MM, an optional :SS and an
// optional .mmm of exactly three digits. A final Z is optional.
std::optional<int64_t> ParseUtcText(std::string_view text) {
    if (text.ends_with('Z')) {
        text.remove_suffix(1);
    }
    int64_t year = 0;
    int64_t month = 0;
    int64_t day = 0;
    // Digits fails when the text is too short, and the size check comes before the separators are
    // read. The day is checked against the month's length, so 29 passes in February only in leap
    // years.
    if (!Digits(text, 0, 4, year) || text.size() < 10 || text[4] != '-' || text[7] != '-' ||
        !Digits(text, 5, 2, month) || !Digits(text, 8, 2, day) || month < 1 || month > 12 ||
        day < 1 || day > DaysInMonth(year, month)) {
        return std::nullopt;
    }
    int64_t hour = 0;
    int64_t minute = 0;
    int64_t second = 0;
    int64_t ms = 0;
    std::string_view rest = text.substr(10);
    if (!rest.empty()) {
        // Digits at offset 1 needs at least three characters, and the size check before rest[3]
        // needs six.
        if ((rest[0] != 'T' && rest[0] != ' ') || !Digits(rest, 1, 2, hour) || rest.size() < 6 ||
            rest[3] != ':' || !Digits(rest, 4, 2, minute)) {
            return std::nullopt;
        }
        rest.remove_prefix(6);
        if (!rest.empty()) {
            if (rest[0] != ':' || !Digits(rest, 1, 2, second)) {
                return std::nullopt;
            }
            rest.remove_prefix(3);
        }
        if (!rest.empty()) {
            if (rest[0] != '.' || !Digits(rest, 1, 3, ms) || rest.size() != 4) {
                return std::nullopt;
            }
        }
        // A leap second (60) is refused.
        if (hour > 23 || minute > 59 || second > 59) {
            return std::nullopt;
        }
    }
    return ((DaysFromCivil(year, month, day) * 24 + hour) * 60 + minute) * 60000 + second * 1000 +
           ms;
}

// Each invalid byte becomes the 3-byte U+FFFD. Copying stops before kMaxText would be passed,
// never splitting a sequence: with 999 bytes kept, a following 2-byte character ends the text at
// 999.
std::string CleanText(std::string_view text) {
    std::string clean;
    clean.reserve(std::min(text.size(), kMaxText));
    while (!text.empty()) {
        const size_t length = SequenceLength(text);
        const std::string_view next = length == 0 ? kReplacement : text.substr(0, length);
        if (clean.size() + next.size() > kMaxText) {
            break;
        }
        clean += next;
        text.remove_prefix(length == 0 ? 1 : length);
    }
    return clean;
}

// Only the text fields are cleaned; time, exit status and duration pass unchanged.
RecordRow CleanRow(RecordRow row) {
    for (std::string* text :
         {&row.rowId, &row.station, &row.devicePath, &row.imei, &row.firmwareBefore,
          &row.firmwareAfter, &row.command, &row.profile, &row.checksum, &row.result}) {
        *text = CleanText(*text);
    }
    return row;
}

std::string TrackerKey(const RecordRow& row) {
    // A row without an IMEI gets its own key from its row id, so such rows are never merged with
    // each other.
    return row.imei.empty() ? "row " + row.rowId : row.imei;
}

std::array<std::string, kColumns.size()> RowFields(const RecordRow& row) {
    return {row.rowId,
            UtcText(row.timeMs),
            row.station,
            row.devicePath,
            row.imei,
            row.firmwareBefore,
            row.firmwareAfter,
            row.command,
            row.profile,
            row.checksum,
            std::to_string(row.exitStatus),
            row.result,
            std::to_string(row.durationMs)};
}

// Only time_utc, exit_status and duration_ms are parsed, and the first of them that fails is
// named. `row` is left untouched on failure. The exit status is narrowed to int.
bool RowFromFields(const std::array<std::string, kColumns.size()>& f, RecordRow& row,
                   std::string& error) {
    const std::optional<int64_t> time = ParseUtcText(f[1]);
    int64_t status = 0;
    int64_t duration = 0;
    const char* wrong = !time                        ? "time_utc"
                        : !ParseInt(f[10], status)   ? "exit_status"
                        : !ParseInt(f[12], duration) ? "duration_ms"
                                                     : nullptr;
    if (wrong != nullptr) {
        error = std::string("a row whose ") + wrong + " cannot be read";
        return false;
    }
    row = RecordRow{
        f[0],  *time,   f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], static_cast<int>(status),
        f[11], duration};
    return true;
}

}  // namespace quarnel::record
