// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record/record_target.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace quarnel::record {

namespace {

// libpq's connection parameters: "host=db dbname=installs" names a server, not a file.
constexpr std::array<std::string_view, 43> kKeywords{"host",
                                                     "hostaddr",
                                                     "port",
                                                     "dbname",
                                                     "user",
                                                     "password",
                                                     "passfile",
                                                     "channel_binding",
                                                     "connect_timeout",
                                                     "client_encoding",
                                                     "options",
                                                     "application_name",
                                                     "fallback_application_name",
                                                     "keepalives",
                                                     "keepalives_idle",
                                                     "keepalives_interval",
                                                     "keepalives_count",
                                                     "tcp_user_timeout",
                                                     "replication",
                                                     "gssencmode",
                                                     "sslmode",
                                                     "requiressl",
                                                     "sslcompression",
                                                     "sslcert",
                                                     "sslkey",
                                                     "sslpassword",
                                                     "sslrootcert",
                                                     "sslcrl",
                                                     "sslcrldir",
                                                     "sslsni",
                                                     "requirepeer",
                                                     "ssl_min_protocol_version",
                                                     "ssl_max_protocol_version",
                                                     "krbsrvname",
                                                     "gsslib",
                                                     "gssdelegation",
                                                     "service",
                                                     "target_session_attrs",
                                                     "load_balance_hosts",
                                                     "require_auth",
                                                     "sslcertmode",
                                                     "sslkeylogfile",
                                                     "sslnegotiation"};

// Only `text` is lowered, so `prefix` must be written in lower case: "SQLite:x" and "SQLITE:x"
// both match "sqlite:".
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) {
               return p == std::tolower(static_cast<unsigned char>(t));
           });
}

// Whether `text` opens with one of libpq's keywords followed, after optional blanks, by "=": "
// dbname = installs" does, while "installs.db" and "notes=1.db" do not. The keyword itself is
// matched exactly, so "HOST=db" is taken as a file name.
bool IsKeywordForm(std::string_view text) {
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return false;
    }
    // The word ends at the first blank or "="; text with neither, such as a bare file name, is not
    // in keyword form.
    const size_t end = text.find_first_of(" \t=", start);
    if (end == std::string_view::npos) {
        return false;
    }
    // Blanks may stand between the word and "=", but nothing else may.
    const size_t equals = text.find_first_not_of(" \t", end);
    if (equals == std::string_view::npos || text[equals] != '=') {
        return false;
    }
    const std::string_view word = text.substr(start, end - start);
    return std::find(kKeywords.begin(), kKeywords.end(), word) != kKeywords.end();
}

}  // namespace

// PostgreSQL forms are tried before file forms, and prefixes before the ".csv" suffix. So
// "csv:x.db" is a CSV file and "sqlite:x.csv" is an SQLite file.
bool ParseTarget(std::string_view text, RecordTarget& target, std::string& error) {
    if (text.empty()) {
        error = "--record needs a file or a PostgreSQL connection string";
        return false;
    }
    if (StartsWith(text, "postgresql://") || StartsWith(text, "postgres://") ||
        IsKeywordForm(text)) {
        // Every PostgreSQL form passes CheckConnectionString before it is kept, and the text is
        // kept whole, as libpq reads it.
        if (!CheckConnectionString(text, error)) {
            return false;
        }
        target = {StoreKind::Postgres, std::string(text)};
        return true;
    }
    if (StartsWith(text, "sqlite:")) {
        // The prefix is dropped: "sqlite:" is 7 bytes, so "sqlite:/var/rec.db" keeps
        // "/var/rec.db".
        target = {StoreKind::Sqlite, std::string(text.substr(7))};
    } else if (StartsWith(text, "csv:")) {
        target = {StoreKind::Csv, std::string(text.substr(4))};
    } else {
        // Without a prefix, the last four bytes decide, in any case: "Log.CSV" is a CSV file and
        // "log.db" an SQLite one. At least one byte must come before the suffix, so ".csv" alone
        // is taken as an SQLite file.
        const bool csv = text.size() > 4 && StartsWith(text.substr(text.size() - 4), ".csv");
        target = {csv ? StoreKind::Csv : StoreKind::Sqlite, std::string(text)};
    }
    // Empty text was refused above, so only a prefix with nothing after it, such as "csv:", can
    // leave the location empty here.
    if (target.location.empty()) {
        error = "--record " + std::string(text) + " names no file";
        return false;
    }
    return true;
}

// The location only, so a "sqlite:" or "csv:" prefix given to --record does not show.
std::string TargetText(const RecordTarget& target) {
    return target.location;
}

}  // namespace quarnel::record
