// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record/pg_link.h"

#include <libpq-fe.h>

#include "record/record_target.h"

namespace quarnel::record {

namespace {

// libpq's messages end in a line end and may run over several indented lines: one line
// here, each run of spaces, tabs and line ends one space.
std::string OneLine(const char* message) {
    // The result is the text with every run of whitespace turned into one space, so "ERROR:  x\n
    // DETAIL: y\n" becomes "ERROR: x DETAIL: y". A null or all-blank message gives "no reason
    // given".
    std::string text;
    for (const char* c = message != nullptr ? message : ""; *c != '\0'; ++c) {
        const bool space = *c == ' ' || *c == '\t' || *c == '\n' || *c == '\r';
        if (!space) {
            text += *c;
        } else if (!text.empty() && text.back() != ' ') {
            text += ' ';
        }
    }
    // The final line end has become a space, and that space is dropped here.
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text.empty() ? "no reason given" : text;
}

// Owns the PGconn and closes it on destruction. Each distinct SQL text is prepared on the server
// once and then reused by name.
class PgLink : public SqlLink {
public:
    explicit PgLink(PGconn* connection) : m_connection(connection) {}
    ~PgLink() override { PQfinish(m_connection); }

    SqlDialect Dialect() const override { return SqlDialect::Postgres; }
    using SqlLink::Run;

    bool Broken() const override { return PQstatus(m_connection) != CONNECTION_OK; }

    // The statement is prepared first, or looked up if already prepared. Parameters are passed as
    // NUL-ended text, with no lengths or formats, and results come back as text. Rows go to `take`
    // one at a time until it returns false; the call still returns true then.
    bool Run(const std::string& sql, const std::vector<std::string>& params,
             const std::function<bool(const Row&)>& take, std::string& error) override {
        const std::string* name = Prepared(sql, static_cast<int>(params.size()), error);
        if (name == nullptr) {
            return false;
        }
        std::vector<const char*> values;
        for (const std::string& p : params) {
            values.push_back(p.c_str());
        }
        PGresult* result =
            PQexecPrepared(m_connection, name->c_str(), static_cast<int>(values.size()),
                           values.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            // A null result is reported with the connection's own message.
            error = OneLine(result != nullptr ? PQresultErrorMessage(result)
                                              : PQerrorMessage(m_connection));
            PQclear(result);
            return false;
        }
        if (take) {
            const int columns = PQnfields(result);
            for (int r = 0; r < PQntuples(result); ++r) {
                // Each value is copied with its reported length. libpq gives an empty string for
                // SQL NULL, so NULL arrives as "".
                Row row(static_cast<size_t>(columns));
                for (int c = 0; c < columns; ++c) {
                    row[static_cast<size_t>(c)].assign(
                        PQgetvalue(result, r, c), static_cast<size_t>(PQgetlength(result, r, c)));
                }
                if (!take(row)) {
                    break;
                }
            }
        }
        PQclear(result);
        return true;
    }

private:
    // The server-side name of `sql`, prepared on first use.
    const std::string* Prepared(const std::string& sql, int params, std::string& error) {
        // The cache key is the exact SQL text, so two spellings of one query are prepared twice.
        if (const auto found = m_statements.find(sql); found != m_statements.end()) {
            return &found->second;
        }
        // Names run quarnel_0, quarnel_1 and so on. A failed prepare is not stored and does not
        // grow the map, so each name is given to one statement only.
        const std::string name = "quarnel_" + std::to_string(m_statements.size());
        PGresult* result = PQprepare(m_connection, name.c_str(), sql.c_str(), params, nullptr);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        if (!ok) {
            error = OneLine(result != nullptr ? PQresultErrorMessage(result)
                                              : PQerrorMessage(m_connection));
        }
        PQclear(result);
        if (!ok) {
            return nullptr;
        }
        // The returned pointer stays valid while the map lives, because a std::map never moves its
        // existing entries on insertion.
        return &m_statements.emplace(sql, name).first->second;
    }

    PGconn* m_connection;
    std::map<std::string, std::string> m_statements;
};

}  // namespace

bool HasPostgresClient() {
    return true;
}

// libpq parses the string without connecting. Only a non-empty password or sslpassword is refused.
bool CheckConnectionString(std::string_view text, std::string& error) {
    char* message = nullptr;
    PQconninfoOption* options = PQconninfoParse(std::string(text).c_str(), &message);
    if (options == nullptr) {
        error = "the PostgreSQL connection string cannot be read: " + OneLine(message);
        PQfreemem(message);
        return false;
    }
    bool secret = false;
    for (const PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
        const std::string_view keyword = o->keyword;
        if ((keyword == "password" || keyword == "sslpassword") && o->val != nullptr &&
            o->val[0] != '\0') {
            secret = true;
        }
    }
    PQconninfoFree(options);
    if (secret) {
        error =
            "the PostgreSQL connection string holds a password, and a password on the "
            "command line can be read by every user of this computer: put it in "
            "PostgreSQL's password file (~/.pgpass, or the file PGPASSFILE names; "
            "%APPDATA%\\postgresql\\pgpass.conf on Windows) or in its service file "
            "(~/.pg_service.conf, or the file PGSERVICEFILE names, used with "
            "service=NAME), which libpq reads, and leave it out of --record";
        return false;
    }
    return true;
}

std::unique_ptr<SqlLink> ConnectPostgres(const std::string& connection, std::string& error) {
    // Defaults first: what the connection string says overrides them. The client's text
    // is UTF-8 whatever the string says, as every text of the record is.
    const char* keywords[] = {"connect_timeout", "application_name", "dbname", "client_encoding",
                              nullptr};
    // The whole connection string is passed as dbname. The last argument of PQconnectdbParams
    // (expand_dbname = 1) makes libpq read that value as a full connection string.
    const char* values[] = {"10", "quarnelctl", connection.c_str(), "UTF8", nullptr};
    PGconn* link = PQconnectdbParams(keywords, values, 1);
    // libpq returns no object only when it cannot allocate one.
    if (link == nullptr) {
        error = "out of memory";
        return nullptr;
    }
    if (PQstatus(link) != CONNECTION_OK) {
        error = OneLine(PQerrorMessage(link));
        // A failed connection still has to be freed with PQfinish.
        PQfinish(link);
        return nullptr;
    }
    return std::make_unique<PgLink>(link);
}

}  // namespace quarnel::record
